#pragma once
// The keys of a random-vibration run as --rvt spells them, which a profile's
// [rvt] table takes too.
#include <vector>

namespace dampmatch_site {

// In the order messages list them; a number's value is a number in the
// profile, every other's a text.
struct RvtKeyName {
    const char* key;
    bool number;
};

inline const std::vector<RvtKeyName>& rvt_key_names() {
    static const std::vector<RvtKeyName> names = {
        {"magnitude", true},       {"distance", true}, {"fas", false},           {"psa", false},
        {"duration", true},        {"peak_factor", false}, {"duration_model", false}, {"region", false},
        {"site_duration", false},  {"stress_drop", true}, {"kappa", true},       {"q0", true},
        {"eta", true},             {"hinge", true},    {"crustal_amplification", false}};
    return names;
}

}  // namespace dampmatch_site
