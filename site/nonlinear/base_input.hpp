#pragma once
// The input motion at the base of the shear column, at the analysis step.
// Between the motion's samples the acceleration is the band-limited one the
// frequency-domain methods see (the samples' Fourier series); a straight line
// between them would take up to 5 % off the input at 30 Hz for a motion at
// 0.005 s in two steps a sample. The velocity integrates it with the
// trapezoid rule, as the Newmark step integrates the column.
#include <cstddef>
#include <vector>

#include "motion/motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// How the acceleration runs between the motion's samples: band-limited (the
// default), or a straight line, as the analysis once took it.
enum class InputInterpolation { band_limited, linear };

// Refers to the motion's samples (which must outlive it) and keeps only what
// lies between them: a long motion's input costs what its samples do per
// substep beyond the first, no copy of the samples themselves.
struct BaseInput {
    double dt_s = 0;  // the analysis step
    std::size_t substeps = 1;
    const std::vector<double>* samples_g = nullptr;  // the motion's, in g
    // substeps - 1 values after each sample but the last: step k * substeps + s
    // (0 < s < substeps) at k * (substeps - 1) + s - 1.
    std::vector<double> between_m_s2;
    // At the motion's samples only; between them the steps add their
    // trapezoids, which keeps the input's memory near that of its samples.
    std::vector<double> sample_velocity_m_s;
};

struct InputAt {
    double accel_m_s2;
    double velocity_m_s;
};

// At `substeps` analysis steps per step of the motion; sample k of the
// motion is step k * substeps. The input refers to `motion`'s samples.
BaseInput make_base_input(const Motion& motion, int substeps,
                          InputInterpolation interpolation = InputInterpolation::band_limited);

// The acceleration at an analysis step.
inline double accel_at_step(const BaseInput& input, std::size_t step) {
    const std::size_t k = step / input.substeps;
    const std::size_t s = step - k * input.substeps;
    return s == 0 ? (*input.samples_g)[k] * gravity_m_s2 : input.between_m_s2[k * (input.substeps - 1) + s - 1];
}

// Linear between analysis steps, where a step split in halves needs it.
InputAt input_at(const BaseInput& input, double t_s);

}  // namespace dampmatch_site
