#include "analysis/scaled_motion_warnings.hpp"

#include <cstdio>

namespace dampmatch_site {

std::vector<std::string> scaled_peak_warnings(double pga_g, const std::string& option) {
    constexpr double highest_peak_g = 2;
    if (!(pga_g > highest_peak_g)) return {};
    char text[160];
    std::snprintf(text, sizeof text, " %g: a peak of more than %g g, beyond the strongest motions recorded (given in m/s2?)",
                  pga_g, highest_peak_g);
    return {option + text};
}

}  // namespace dampmatch_site
