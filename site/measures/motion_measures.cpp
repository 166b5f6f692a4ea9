#include "measures/motion_measures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/pi.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {
namespace {

double peak_of(const std::vector<double>& values) {
    double peak = 0;
    for (double value : values) peak = std::max(peak, std::fabs(value));
    return peak;
}

// The time at which the running integral first reaches `level`, linearly
// between the samples that bracket it.
double time_reaching(const std::vector<double>& running, double level, double dt_s) {
    for (std::size_t k = 1; k < running.size(); ++k) {
        if (running[k] < level) continue;
        const double step = running[k] - running[k - 1];
        const double share = step > 0 ? (level - running[k - 1]) / step : 0.0;
        return (static_cast<double>(k - 1) + share) * dt_s;
    }
    return static_cast<double>(running.size() - 1) * dt_s;
}

}  // namespace

MotionMeasures arias_measures(const std::vector<double>& accel_g, double dt_s) {
    MotionMeasures measures;
    if (accel_g.size() < 2) return measures;
    std::vector<double> running(accel_g.size(), 0.0);  // ∫ a² dt in g² s
    for (std::size_t k = 1; k < accel_g.size(); ++k) {
        running[k] = running[k - 1] + 0.5 * dt_s * (accel_g[k - 1] * accel_g[k - 1] + accel_g[k] * accel_g[k]);
    }
    const double total = running.back();
    // pi / (2 g) (a g)² = pi g / 2 a², a in g.
    measures.arias_intensity_m_s = pi * gravity_m_s2 / 2 * total;
    if (total > 0) {
        measures.d5_s = time_reaching(running, 0.05 * total, dt_s);
        measures.d95_s = time_reaching(running, 0.95 * total, dt_s);
        measures.significant_duration_s = measures.d95_s - measures.d5_s;
    }
    return measures;
}

MotionMeasures motion_measures(const std::vector<double>& accel_g, const std::vector<double>& velocity_m_s,
                               const std::vector<double>& displacement_m, double dt_s) {
    MotionMeasures measures = arias_measures(accel_g, dt_s);
    measures.pga_g = peak_of(accel_g);
    if (!velocity_m_s.empty()) measures.pgv_m_s = peak_of(velocity_m_s);
    if (!displacement_m.empty()) measures.pgd_m = peak_of(displacement_m);
    return measures;
}

}  // namespace dampmatch_site
