#include "analysis/site_analysis.hpp"

#include <stdexcept>

#include "nonlinear/nonlinear_analysis.hpp"
#include "results/result_summaries.hpp"

namespace dampmatch_site {

SiteResults run_site_analysis(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                              const SiteOptions& options) {
    if (options.method != "nonlinear") throw std::invalid_argument("unknown method " + options.method);
    NonlinearOptions nonlinear;
    nonlinear.motion_type = options.motion_type;
    nonlinear.loops_at_depth_m = options.loops_at_depth_m;
    nonlinear.progress = options.progress;
    SiteResults results = run_nonlinear(profile, motion, library, nonlinear);
    results.library_path = options.library_path;
    results.spectra = response_spectra(results.surface, motion.dt_s);
    results.layers = layer_results(profile, results.sublayers);
    return results;
}

}  // namespace dampmatch_site
