#pragma once
// The nonlinear time-domain analysis: the profile as a lumped-mass shear beam,
// integrated with Newmark's average acceleration method, every sublayer's
// stress coming from the model library through its entry points. Each step
// is a predictor, equilibrium iterations, the convergence test, then accept
// or halve; the corrections' stiffness is what sublayer_material.hpp guesses
// from the model's own answers.
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "motion/motion.hpp"
#include "nonlinear/base_input.hpp"
#include "nonlinear/shear_column.hpp"
#include "profile/profile.hpp"
#include "result_records/site_results.hpp"

namespace dampmatch_site {

// The analysis could not go on: a step that did not converge however often
// it was halved, or a non-finite stress. One line naming the time, the step,
// the sublayer and the split depth.
struct AnalysisError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct NonlinearOptions {
    MotionType motion_type = MotionType::outcrop;
    int max_iterations = 30;   // equilibrium iterations before a step is split
    int max_split_depth = 8;   // halvings of one step
    double tolerance = 7e-7;   // largest unbalanced force over the largest force in play
    // The largest analysis step; by default a tenth of a period of the
    // profile's max_frequency.
    std::optional<double> max_step_s;
    // The engine's own choices, for studies of what each is worth.
    MassMatrix mass_matrix = MassMatrix::dispersion_matched;
    InputInterpolation input_interpolation = InputInterpolation::band_limited;
    // The stress-strain path of the sublayer holding this depth.
    std::optional<double> loops_at_depth_m;
    // Histories and the stress-strain path at these depths (m, 0 to the base).
    std::vector<double> output_depths_m;
    // Threads that try the sublayers at each iteration, the caller's among
    // them; the results are the same bits on any number.
    int threads = 1;
    // A within motion given at this depth (m), above the profile's base: the
    // column ends there on a rigid base that moves with it, as in the
    // analysis of a vertical array; the output depths lie above it.
    std::optional<double> rigid_base_m;
    // Called now and then with the share of the motion done (0..1).
    std::function<void(double)> progress;
};

// Fills the histories, the per-sublayer maxima and the statistics; spectra
// are left to surface_spectra. Throws AnalysisError.
SiteResults run_nonlinear(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                          const NonlinearOptions& options);

// Analysis steps per step of the motion, so that the step is at most max_step_s.
int substeps_per_motion_step(double motion_dt_s, double max_step_s);

}  // namespace dampmatch_site
