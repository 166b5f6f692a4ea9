#include "analysis/analysis_bounds.hpp"

#include <cmath>
#include <cstdio>

#include "motion/motion_checks.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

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
        profile_name(profile) + ": [discretization] max_frequency " + shown(discretization.max_frequency_hz) + " Hz";
    if (!(discretization.max_frequency_hz >= min_max_frequency_hz) || !std::isfinite(discretization.max_frequency_hz)) {
        throw InputError(max_frequency + " is below " + shown(min_max_frequency_hz) +
                         " Hz: the analysis would resolve no frequency it reports (0.1 Hz up)");
    }
    double sublayers = 0;
    for (const ProfileLayer& layer : profile.layers) sublayers += sublayer_count(layer, discretization);
    if (sublayers > static_cast<double>(max_sublayers)) {
        throw InputError(max_frequency + " and wavelength_fraction " + shown(discretization.wavelength_fraction) +
                         " split the profile into " + shown(sublayers) + " sublayers, more than " +
                         std::to_string(max_sublayers));
    }
    if (method != "nonlinear" && method != "all") return;
    // A tenth of a period of max_frequency, as run_nonlinear steps.
    const double substeps = std::max(1.0, std::ceil(motion.dt_s * 10 * discretization.max_frequency_hz * (1 - 1e-12)));
    const double steps = substeps * static_cast<double>(motion.accel_g.size() - 1);
    if (steps > max_nonlinear_steps) {
        throw InputError(max_frequency + " with the motion's step of " + shown(motion.dt_s) +
                         " s makes the nonlinear method take " + shown(steps) + " steps of " +
                         shown(motion.dt_s / substeps) + " s through the motion, more than " +
                         shown(max_nonlinear_steps) + ": lower max_frequency");
    }
}

}  // namespace dampmatch_site
