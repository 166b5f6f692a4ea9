#include "analysis/site_analysis.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/linear_analysis.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/sublayers.hpp"
#include "results/result_summaries.hpp"
#include "spectra/surface_spectra.hpp"

namespace dampmatch_site {
namespace {

SiteResults run_method(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                       const SiteOptions& options) {
    if (options.method == "nonlinear") {
        NonlinearOptions nonlinear;
        nonlinear.motion_type = options.motion_type;
        nonlinear.loops_at_depth_m = options.loops_at_depth_m;
        nonlinear.progress = options.progress;
        SiteResults results = run_nonlinear(profile, motion, library, nonlinear);
        results.library_path = options.library_path;
        return results;
    }
    if (options.method == "linear") {
        return run_linear(profile, split_into_sublayers(profile), motion, options.motion_type);
    }
    if (options.method == "equivalent-linear") {
        EquivalentLinearOptions equivalent;
        equivalent.magnitude = options.magnitude;
        return run_equivalent_linear(profile, split_into_sublayers(profile), motion, options.motion_type, equivalent);
    }
    throw std::invalid_argument("unknown method " + options.method);
}

}  // namespace

const std::vector<std::string>& method_names() {
    static const std::vector<std::string> names{"nonlinear", "linear", "equivalent-linear"};
    return names;
}

SiteResults run_site_analysis(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                              const SiteOptions& options) {
    SiteResults results = run_method(profile, motion, library, options);
    results.spectra = response_spectra(results.surface, motion.dt_s);
    // Up to what the sublayers resolve, and short of the motion's Nyquist frequency.
    const std::vector<double> frequency_hz =
        amplification_frequencies(std::min(profile.discretization.max_frequency_hz, 0.4 / motion.dt_s));
    results.amplification =
        fourier_amplification(results.surface.input_accel_g, results.surface.surface_accel_g, motion.dt_s, frequency_hz);
    if (options.method == "linear") {
        results.amplification.theory =
            linear_surface_amplification(profile, split_into_sublayers(profile), options.motion_type, frequency_hz);
    }
    results.layers = layer_results(profile, results.sublayers);
    if (options.method == "nonlinear") {
        for (std::string& warning : plateau_warnings(profile, results.layers)) results.warnings.push_back(std::move(warning));
    }
    return results;
}

std::vector<SiteResults> run_all_methods(const Profile& profile, const Motion& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options) {
    std::vector<SiteResults> runs;
    for (const std::string& method : method_names()) {
        SiteOptions one = options;
        one.method = method;
        runs.push_back(run_site_analysis(profile, motion, library, one));
    }
    return runs;
}

}  // namespace dampmatch_site
