// libFuzzer target: the profile reader on any TOML text, and the split into
// sublayers of every profile it accepts. Relative curve files name files in
// the directory the fuzzer runs in, where one valid curve set is written at
// start ("clay.csv"). Whatever the bytes: a checked profile, every number of
// which is finite, whose sublayers are finite, positive and few enough to
// analyse, or InputError; never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "fuzz_file.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"

namespace {

bool finite(double value) { return std::isfinite(value); }
bool finite(const std::optional<double>& value) { return !value || std::isfinite(*value); }

// Every number the record holds.
bool all_finite(const dampmatch_site::Profile& profile) {
    bool ok = finite(profile.water_table_m) && finite(profile.bedrock.vs_m_s) &&
              finite(profile.bedrock.unit_weight_kn_m3) && finite(profile.bedrock.damping_percent) &&
              finite(profile.discretization.max_frequency_hz) && finite(profile.discretization.wavelength_fraction);
    if (profile.rayleigh) {
        ok = ok && finite(profile.rayleigh->damping_percent) && finite(profile.rayleigh->first_frequency_hz) &&
             finite(profile.rayleigh->second_frequency_hz);
    }
    ok = ok && finite(profile.high_frequency_damping_percent) && finite(profile.equivalent_linear.strain_ratio) &&
         finite(profile.equivalent_linear.tolerance_percent);
    for (const dampmatch_site::ProfileLayer& layer : profile.layers) {
        ok = ok && finite(layer.thickness_m) && finite(layer.unit_weight_kn_m3) && finite(layer.vs_m_s) &&
             finite(layer.k0) && finite(layer.mean_stress_kpa) && finite(layer.strength.strength_kpa) &&
             finite(layer.strength.friction_angle_deg);
        for (double value : layer.curves.values) ok = ok && finite(value);
    }
    return ok;
}

void write_curve_file() {
    std::ofstream out("clay.csv", std::ios::trunc);
    out << "strain %,G/Gmax,damping %\n";
    const char* rows[] = {"0.0001,1,0.6", "0.0003,1,0.6",    "0.001,0.99,0.7", "0.003,0.97,0.9", "0.01,0.92,1.5",
                          "0.02,0.86,2.2", "0.03,0.81,2.9",   "0.05,0.73,4",    "0.1,0.6,6.1",    "0.2,0.45,8.9",
                          "0.3,0.36,10.8", "0.5,0.26,13.2",   "1,0.16,16.4",    "2,0.09,19.3",    "3,0.065,20.6"};
    for (const char* row : rows) out << row << '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool written = (write_curve_file(), true);
    (void)written;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const dampmatch_site::Profile profile = dampmatch_site::read_profile_text(text, "fuzz.toml", ".");
        if (profile.layers.empty() || !all_finite(profile)) std::abort();
        for (const dampmatch_site::ProfileLayer& layer : profile.layers) {
            if (layer.curves.values.size() != 45) std::abort();
        }
        const std::vector<dampmatch_site::Sublayer> sublayers = dampmatch_site::split_into_sublayers(profile);
        if (sublayers.size() < profile.layers.size() || sublayers.size() > dampmatch_site::max_sublayers) std::abort();
        for (const dampmatch_site::Sublayer& sublayer : sublayers) {
            if (!(sublayer.thickness_m > 0) || !std::isfinite(sublayer.top_m) || !(sublayer.gmax_kpa > 0) ||
                !std::isfinite(sublayer.gmax_kpa))
                std::abort();
        }
    } catch (const dampmatch_site::InputError& error) {
        fuzz_file::require_message(error.what(), "fuzz.toml");
    }
    return 0;
}
