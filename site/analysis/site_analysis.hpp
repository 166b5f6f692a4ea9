#pragma once
// One site-response analysis from checked records to a complete results
// record: the method's run, then what every method derives from it.
#include <functional>
#include <optional>
#include <string>

#include "dampmatch/model_host.hpp"
#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "results/site_results.hpp"

namespace dampmatch_site {

struct SiteOptions {
    std::string method = "nonlinear";
    MotionType motion_type = MotionType::outcrop;
    std::string library_path;                // recorded in the results
    std::optional<double> loops_at_depth_m;  // the stress-strain path of that sublayer
    std::function<void(double)> progress;    // share of the motion done
};

// Throws AnalysisError when the method cannot go on, std::invalid_argument
// for a method it does not know.
SiteResults run_site_analysis(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                              const SiteOptions& options);

}  // namespace dampmatch_site
