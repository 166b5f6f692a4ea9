#include "motion/baseline_correction.hpp"

#include <cmath>
#include <cstddef>

#include <Eigen/Dense>

#include "common/pi.hpp"
#include "motion/integration_from_rest.hpp"

namespace dampmatch_site {

void taper_ends(std::vector<double>& samples, double fraction) {
    const std::size_t n = samples.size();
    const auto m = static_cast<std::size_t>(fraction * static_cast<double>(n));
    if (m == 0 || 2 * m > n) return;
    for (std::size_t i = 0; i < m; ++i) {
        const double w = 0.5 * (1 - std::cos(pi * static_cast<double>(i) / static_cast<double>(m)));
        samples[i] *= w;
        samples[n - 1 - i] *= w;
    }
}

void correct_baseline(std::vector<double>& accel_g, double dt_s) {
    const std::size_t n = accel_g.size();
    if (n < 3) return;
    // In g and seconds: the conditions are linear, so their units do not matter.
    const double g_units = 1.0;
    const double duration = static_cast<double>(n - 1) * dt_s;
    constexpr int first_power = 3, last_power = 6;
    constexpr int terms = last_power - first_power + 1;
    const auto power_acceleration = [&](int power, std::size_t i) {
        const double x = static_cast<double>(i) * dt_s / duration;
        return power * (power - 1) * std::pow(x, power - 2) / (duration * duration);
    };

    const VelocityAndDisplacement motion = integrate_from_rest(accel_g, dt_s, g_units);
    Eigen::MatrixXd displacement(n, terms);  // of each power's acceleration
    Eigen::Matrix<double, 3, terms> at_end;  // velocity, displacement, acceleration at the last sample
    std::vector<double> term(n);
    for (int j = 0; j < terms; ++j) {
        for (std::size_t i = 0; i < n; ++i) term[i] = power_acceleration(first_power + j, i);
        const VelocityAndDisplacement histories = integrate_from_rest(term, dt_s, g_units);
        for (std::size_t i = 0; i < n; ++i) displacement(static_cast<Eigen::Index>(i), j) = histories.displacement_m[i];
        at_end(0, j) = histories.velocity_m_s.back();
        at_end(1, j) = histories.displacement_m.back();
        at_end(2, j) = term.back();
    }
    const Eigen::Map<const Eigen::VectorXd> measured(motion.displacement_m.data(), static_cast<Eigen::Index>(n));

    // Least squares with the end conditions as constraints (Lagrange multipliers).
    Eigen::Matrix<double, terms + 3, terms + 3> system = Eigen::Matrix<double, terms + 3, terms + 3>::Zero();
    system.topLeftCorner<terms, terms>() = displacement.transpose() * displacement;
    system.topRightCorner<terms, 3>() = at_end.transpose();
    system.bottomLeftCorner<3, terms>() = at_end;
    Eigen::Matrix<double, terms + 3, 1> right;
    right.head<terms>() = displacement.transpose() * measured;
    right.tail<3>() << motion.velocity_m_s.back(), motion.displacement_m.back(), 0.0;
    const Eigen::Matrix<double, terms + 3, 1> solution = system.fullPivLu().solve(right);

    for (std::size_t i = 0; i < n; ++i) {
        double correction = 0;
        for (int j = 0; j < terms; ++j) correction += solution(j) * power_acceleration(first_power + j, i);
        accel_g[i] -= correction;
    }
}

}  // namespace dampmatch_site
