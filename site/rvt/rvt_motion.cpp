#include "rvt/rvt_motion.hpp"

#include <cmath>
#include <cstdio>

namespace dampmatch_site {

std::vector<double> rvt_frequencies() {
    constexpr int count = 1024;  // 256 a decade
    std::vector<double> frequency_hz(count);
    for (int i = 0; i < count; ++i) frequency_hz[i] = std::pow(10.0, -2.0 + 4.0 * i / (count - 1));
    return frequency_hz;
}

RvtMotion point_source_rvt_motion(const PointSource& source) {
    check_point_source(source);
    constexpr double g_cm_s2 = 980.665;
    RvtMotion motion;
    char name[96];
    std::snprintf(name, sizeof name, "point source M%g at %g km", source.magnitude, source.distance_km);
    motion.name = name;
    motion.frequency_hz = rvt_frequencies();
    for (double f : motion.frequency_hz) motion.fas_g_s.push_back(point_source_fourier_amplitude(source, f) / g_cm_s2);
    motion.duration_s = point_source_duration_s(source);
    return motion;
}

}  // namespace dampmatch_site
