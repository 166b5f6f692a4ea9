#include "motion/motion_reading.hpp"

#include <cmath>
#include <stdexcept>

namespace dampmatch_site {

Motion read_motion_file(const std::string& path, std::optional<double>) {
    throw std::logic_error("reading " + path + ": not built yet");
}

void scale_to_pga(Motion& motion, double pga_g) {
    const double peak = peak_abs(motion.accel_g);
    if (peak == 0) return;
    const double factor = pga_g / peak;
    for (double& a : motion.accel_g) a *= factor;
    motion.scale *= factor;
}

double peak_abs(const std::vector<double>& values) {
    double peak = 0;
    for (double v : values) peak = std::max(peak, std::abs(v));
    return peak;
}

}  // namespace dampmatch_site
