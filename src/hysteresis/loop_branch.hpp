#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "calibration/curve_tables.hpp"
#include "hysteresis/fourth_power.hpp"
#include "hysteresis/reversal_memory.hpp"

// One unload/reload branch: the chord from the origin point to the target
// point plus a quartic offset v = coef0 + coef2·u² + coef4·u⁴ across it, in a
// frame at the chord's midpoint turned by `angle` (u along the chord, v across).
struct LoopCurve {
    double angle;     // direction from origin to target, radians
    double strain;    // the strain at which the branch is solved
    double strain_c;  // chord midpoint
    double stress_c;
    double coef4;
    double coef2;
    double coef0;
};

// loop_residual with everything that does not depend on the trial stress
// worked out once per branch: the same operations on the same values, so the
// same bits, but a root search no longer repeats the cosine, sine and strain term.
struct LoopResidual {
    LoopCurve curve;
    double cos_angle;
    double sin_angle;
    double strain_term;  // (strain - strain_c) × cos(angle)
    double operator()(double x) const;
    // The same with u⁴ from the given error-free product (fourth_power.hpp).
    template <class Product>
    double at(double x) const;
};

template <class Product>
inline double LoopResidual::at(double x) const {
    const double u = strain_term + (x - curve.stress_c) * sin_angle;
    // u² as a plain product, u⁴ as pow gives it: the same bits in every build.
    double r = (((u * u) * curve.coef2 + fourth_power_by<Product>(u) * curve.coef4) + curve.coef0) * cos_angle;
    r = r + u * sin_angle;
    r = r + curve.stress_c;
    r = r - x;
    return r;
}

// cos_angle must be std::cos(curve.angle): the branch has it already.
LoopResidual prepare_residual(const LoopCurve& curve, double cos_angle);

// Zero where the point (curve.strain, x) lies on the branch.
inline double loop_residual(const LoopCurve& curve, double x) {
    return prepare_residual(curve, std::cos(curve.angle))(x);
}

// The part of a branch that does not depend on the strain: the angle, its
// cosine and sine, the damping lookup and the coefficients. It depends only
// on the branch's end points, the direction and the layer's tables, so it is
// made on the branch's first update and kept for the updates along it. The
// key records exactly what it was made from, the end points bit for bit:
// equal keys give equal set-ups, so keeping it changes no result.
struct BranchSetup {
    const CurveTables* tables = nullptr;  // null: made from nothing yet
    std::uint64_t end_points[4] = {};     // origin strain, target strain, origin stress, target stress
    bool increasing = false;
    // All but curve.strain and strain_term, which are the last update's.
    LoopResidual residual{};
};

// The set-ups of the last few branches solved on. A cycle between two points
// runs on three branches (down, up, and the outer one it returns to), and a
// path keeps coming back to the branches its inner loops interrupted.
constexpr std::size_t kKeptBranches = 4;

struct BranchSetups {
    BranchSetup kept[kKeptBranches];
    std::size_t last = 0;  // the slot the last update took its set-up from
    std::size_t next = 0;  // the slot the next new set-up replaces
};

// The normalized stress at `strain` on the branch the memory's tops describe,
// sized so that a closed loop dissipates the table's damping at its amplitude.
// start_stress is the normalized stress before the step; increasing tells
// whether the step's increment is positive. The branch's set-up is taken from
// `setups` when it is there and made and kept there otherwise.
double loop_branch_stress(const CurveTables& tables, const ReversalMemory& memory, double strain,
                          bool increasing, double start_stress, BranchSetups& setups);

// The same with set-ups made for this call alone.
double loop_branch_stress(const CurveTables& tables, const ReversalMemory& memory, double strain,
                          bool increasing, double start_stress);
