#include "hysteresis/loop_branch.hpp"

#include <cmath>
#include <cstring>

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


std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool made_from(const BranchSetup& setup, const CurveTables& tables, const std::uint64_t (&end_points)[4],
               bool increasing) {
    return setup.tables == &tables && setup.increasing == increasing &&
           setup.end_points[0] == end_points[0] && setup.end_points[1] == end_points[1] &&
           setup.end_points[2] == end_points[2] && setup.end_points[3] == end_points[3];
}

void make_setup(BranchSetup& setup, const CurveTables& tables, double origin_strain, double target_strain,
                double origin_stress, double target_stress, bool increasing) {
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
    LoopResidual& residual = setup.residual;
    residual.curve.angle = angle;
    residual.curve.strain_c = strain_c;
    residual.curve.stress_c = stress_c;
    residual.curve.coef4 = (((damping * kK4) * c) * half_span) / (fourth_power(half_length) * 32.0);
    residual.curve.coef2 = (((damping * kK2) * c) * half_span) / ((half_length * half_length) * 16.0);
    residual.curve.coef0 = (((damping * kK0) * c) * half_span) * 0.03125;
    residual.cos_angle = c;
    residual.sin_angle = std::sin(angle);
}

// The kept set-up of this branch, made in the next slot when none is. The
// slot used last is tried first: most updates continue the branch of the one
// before, and then one test of the key is all.
BranchSetup& setup_of(BranchSetups& setups, const CurveTables& tables, double origin_strain,
                      double target_strain, double origin_stress, double target_stress, bool increasing) {
    const std::uint64_t end_points[4] = {bits_of(origin_strain), bits_of(target_strain),
                                         bits_of(origin_stress), bits_of(target_stress)};
    if (made_from(setups.kept[setups.last], tables, end_points, increasing)) return setups.kept[setups.last];
    for (std::size_t i = 0; i < kKeptBranches; ++i) {
        if (made_from(setups.kept[i], tables, end_points, increasing)) {
            setups.last = i;
            return setups.kept[i];
        }
    }
    setups.last = setups.next;
    setups.next = (setups.next + 1) % kKeptBranches;
    BranchSetup& setup = setups.kept[setups.last];
    count_branch_setup();
    make_setup(setup, tables, origin_strain, target_strain, origin_stress, target_stress, increasing);
    setup.tables = &tables;
    for (int i = 0; i < 4; ++i) setup.end_points[i] = end_points[i];
    setup.increasing = increasing;
    return setup;
}
}  // namespace

double loop_branch_stress(const CurveTables& tables, const ReversalMemory& memory, double strain,
                          bool increasing, double start_stress, BranchSetups& setups) {
    const double target_stress = stack_top(memory.target_stresses);
    BranchSetup& setup = setup_of(setups, tables, stack_top(memory.origin_strains),
                                  stack_top(memory.target_strains), stack_top(memory.origin_stresses),
                                  target_stress, increasing);
    // What prepare_residual gives for the whole curve at this strain, in
    // place: the kept set-up's last strain is nobody else's.
    LoopResidual& residual = setup.residual;
    residual.curve.strain = strain;
    residual.strain_term = (strain - residual.curve.strain_c) * residual.cos_angle;
    return solve(residual, start_stress, target_stress);
}

double loop_branch_stress(const CurveTables& tables, const ReversalMemory& memory, double strain,
                          bool increasing, double start_stress) {
    BranchSetups setups;
    return loop_branch_stress(tables, memory, strain, increasing, start_stress, setups);
}
