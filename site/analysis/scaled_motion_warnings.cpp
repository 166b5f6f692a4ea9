#include "analysis/scaled_motion_warnings.hpp"

#include "common/number_text.hpp"

namespace dampmatch_site {

std::vector<std::string> scaled_peak_warnings(double pga_g, const std::string& option) {
    constexpr double highest_peak_g = 2;
    if (!(pga_g > highest_peak_g)) return {};
    return {option + " " + number_text(pga_g) + ": a peak of more than " + number_text(highest_peak_g) +
            " g, beyond the strongest motions recorded (given in m/s2?)"};
}

}  // namespace dampmatch_site
