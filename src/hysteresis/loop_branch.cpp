#include "hysteresis/loop_branch.hpp"

#include <cmath>

#include "calibration/linear_lookup.hpp"
#include "hysteresis/evaluation_count.hpp"
#include "hysteresis/fourth_power.hpp"
#include "hysteresis/ridders_root.hpp"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kK4 = -15.707963267948966;  // -5π
constexpr double kK2 = 47.12388980384689;    // 15π
constexpr double kK0 = -78.53981633974483;   // -25π
// Far below the spacing of doubles near ordinary stresses: in effect the
// search accepts only an exact zero.
constexpr double kTolerance = 1e-25;
}  // namespace

LoopResidual prepare_residual(const LoopCurve& curve, double cos_angle) {
    return {curve, cos_angle, std::sin(curve.angle), (curve.strain - curve.strain_c) * cos_angle};
}

double LoopResidual::operator()(double x) const { return at<SplitProduct>(x); }

namespace {
template <class Product>
struct ResidualBy {
    const LoopResidual* residual;
    double operator()(double x) const { return residual->at<Product>(x); }
};

// The root search with everything it calls inlined, once for each product.
#if defined(__GNUC__)
__attribute__((flatten))
#endif
double solve_split(const LoopResidual& residual, double start, double target) {
    return ridders_root(start, target, count_evaluations(ResidualBy<SplitProduct>{&residual}), kTolerance);
}

#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
__attribute__((target("fma"), flatten)) double solve_fused(const LoopResidual& residual, double start,
                                                           double target) {
    return ridders_root(start, target, count_evaluations(ResidualBy<FusedProduct>{&residual}), kTolerance);
}
#endif

double solve(const LoopResidual& residual, double start, double target) {
#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
    if (fused_multiply_add_available()) return solve_fused(residual, start, target);
#endif
    return solve_split(residual, start, target);
}
}  // namespace

double loop_branch_stress(const CurveTables& tables, const ReversalMemory& memory, double strain,
                          bool increasing, double start_stress) {
    const double origin_strain = stack_top(memory.origin_strains);
    const double target_strain = stack_top(memory.target_strains);
    const double origin_stress = stack_top(memory.origin_stresses);
    const double target_stress = stack_top(memory.target_stresses);

    const double amplitude = std::fabs(target_strain - origin_strain) * 0.5;
    const double strain_c = (target_strain + origin_strain) * 0.5;
    const double stress_c = (target_stress + origin_stress) * 0.5;
    double angle = std::atan((target_stress - origin_stress) / (target_strain - origin_strain));
    if (!increasing) angle = angle + kPi;  // the increment picks the half turn

    const std::size_t n = tables.strain_table.size();
    // knots[i] is strain_table[i] × 0.01, already formed.
    const double damping = amplitude >= tables.knots[n - 1]
                               ? tables.damping_table[n - 1] * 0.01
                               : interp_linear(tables.strain_table, tables.damping_table,
                                               amplitude * 100.0) * 0.01;

    const double c = std::cos(angle);
    const double half_length = (origin_strain - strain_c) / c;
    const double half_span = origin_stress - stress_c;
    LoopCurve curve;
    curve.angle = angle;
    curve.strain = strain;
    curve.strain_c = strain_c;
    curve.stress_c = stress_c;
    curve.coef4 = (((damping * kK4) * c) * half_span) / (fourth_power(half_length) * 32.0);
    curve.coef2 = (((damping * kK2) * c) * half_span) / ((half_length * half_length) * 16.0);
    curve.coef0 = (((damping * kK0) * c) * half_span) * 0.03125;

    return solve(prepare_residual(curve, c), start_stress, target_stress);
}
