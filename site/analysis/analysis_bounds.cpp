#include "analysis/analysis_bounds.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "motion/motion_checks.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

std::string profile_name(const Profile& profile) { return profile.source.empty() ? "profile" : profile.source; }

}  // namespace

void check_analysis_bounds(const Profile& profile, const Motion& motion, const std::string& method) {
    const std::string motion_name = motion.name.empty() ? "motion" : motion.name;
    require_motion_step(motion.dt_s, motion_name);
    if (motion.accel_g.size() > max_motion_samples) {
        throw InputError(motion_name + ": " + std::to_string(motion.accel_g.size()) + " samples, more than " +
                         std::to_string(max_motion_samples) + " (the input's transform and response spectrum take "
                         "them all): a shorter record or a coarser step");
    }
    const Discretization& discretization = profile.discretization;
    const std::string max_frequency =
        profile_name(profile) + ": [discretization] max_frequency " + number_text(discretization.max_frequency_hz, 4) + " Hz";
    if (!(discretization.max_frequency_hz >= min_max_frequency_hz) || !std::isfinite(discretization.max_frequency_hz)) {
        throw InputError(max_frequency + " is below " + number_text(min_max_frequency_hz, 4) +
                         " Hz: the analysis would resolve no frequency it reports (0.1 Hz up)");
    }
    double sublayers = 0;
    for (const ProfileLayer& layer : profile.layers) sublayers += sublayer_count(layer, discretization);
    if (sublayers > static_cast<double>(max_sublayers)) {
        throw InputError(max_frequency + " and wavelength_fraction " + number_text(discretization.wavelength_fraction, 4) +
                         " split the profile into " + number_text(sublayers, 4) + " sublayers, more than " +
                         std::to_string(max_sublayers));
    }
    if (method != "nonlinear" && method != "all") return;
    // A tenth of a period of max_frequency, as run_nonlinear steps.
    const double substeps = std::max(1.0, std::ceil(motion.dt_s * 10 * discretization.max_frequency_hz * (1 - 1e-12)));
    const double steps = substeps * static_cast<double>(motion.accel_g.size() - 1);
    if (steps > max_nonlinear_steps) {
        throw InputError(max_frequency + " with the motion's step of " + number_text(motion.dt_s, 4) +
                         " s makes the nonlinear method take " + number_text(steps, 4) + " steps of " +
                         number_text(motion.dt_s / substeps, 4) + " s through the motion, more than " +
                         number_text(max_nonlinear_steps, 4) + ": lower max_frequency");
    }
}

}  // namespace dampmatch_site
