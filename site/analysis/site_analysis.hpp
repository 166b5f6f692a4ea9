#pragma once
// One site-response analysis from checked records to a complete results
// record: the method's run, then what every method derives from it.
// Methods: nonlinear (in the time domain, through the model library), linear
// and equivalent-linear (in the frequency domain).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "frequency/amplification_bound.hpp"
#include "frequency/strain_spectrum_shape.hpp"
#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "result_records/site_results.hpp"

namespace dampmatch_site {

// A record to compare the run's motion at a depth with: a vertical array's
// sensor, or the surface. The keys name the two in messages.
struct RecordToCompare {
    std::shared_ptr<const Motion> record;
    double depth_m = 0;
    std::string record_key = "--compare-with";
    std::string depth_key = "--at";
};

struct SiteOptions {
    std::string method = "nonlinear";
    MotionType motion_type = MotionType::outcrop;
    // The depth the motion is given at (m from the surface); empty: the
    // column's base. The frequency-domain methods compute the response above
    // and below it; below it the motion is taken down, its amplification
    // bounded by max_amplification. The nonlinear method ends its column at
    // a within motion's depth, on a rigid base, and drives its column from
    // the base with an outcrop one that the equivalent-linear method took
    // there (NonlinearBase). The keys name the two in messages.
    std::optional<double> motion_depth_m;
    double max_amplification = default_max_amplification;
    std::string motion_depth_key = "--motion-depth";
    std::string max_amplification_key = "--max-amplification";
    // The motion at the column's base to write (within, or the outcrop
    // there): with the motion given at the surface, its deconvolution.
    std::optional<MotionType> base_motion;
    std::string base_motion_key = "--base-motion";
    std::string library_path;                // recorded in the results
    std::optional<double> loops_at_depth_m;  // the stress-strain path of that sublayer
    std::string loops_at_key = "--loops-at";
    // Results at these depths (m); empty: the profile's [output] depths.
    std::vector<double> output_depths_m;
    std::optional<double> magnitude;         // of the earthquake: the equivalent-linear strain ratio
    EquivalentLinearSettings equivalent_linear;  // over the profile's own
    StrainShapeForm strain_shape = StrainShapeForm::smoothed;  // of the frequency-dependent method
    std::function<void(double)> progress;    // share of the motion done
    // Threads of one run: a nonlinear run's sublayers tried side by side, a
    // frequency-domain run's sublayers and frequencies (the same bits on any
    // number); a study's realizations keep to one.
    int threads = 1;
    // What was found about the profile and the motion before the run (the
    // profile's own warnings among them): the results' warnings begin with it.
    std::vector<std::string> input_warnings;
    // The motion at that depth against the record (the depth joins the
    // output depths); checked, and the record put on the motion's samples,
    // before the run.
    std::optional<RecordToCompare> compare_with;
    RunRecord record;  // copied into the results
    // For a Masing library: the fit it makes of a sublayer's 45 values, for
    // the layers' model_fits of a nonlinear run. Empty: none.
    std::function<ModelFit(const std::vector<double>& curve_values)> model_fit;
    // The memory the run will hold is checked against what the machine has
    // before it starts; a study checks its realizations' together.
    bool check_memory = true;
};

// Throws InputError for a profile and motion beyond the analysis's bounds
// (analysis_bounds.hpp) or the machine's memory (run_memory.hpp), AnalysisError when the method cannot go on,
// std::invalid_argument for a method it does not know.
// The results share the motion: their input history is its samples.
SiteResults run_site_analysis(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                              const dampmatch::ModelLibrary& library, const SiteOptions& options);

// nonlinear, linear and equivalent-linear, in that order (options.method is
// not read).
std::vector<SiteResults> run_all_methods(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options);

// The same on a copy of the motion, which the results then share: for
// callers that keep their own.
SiteResults run_site_analysis(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                              const SiteOptions& options);
std::vector<SiteResults> run_all_methods(const Profile& profile, const Motion& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options);

// One library of a comparison of model libraries, and what its run records
// that the others' do not.
struct ComparedLibrary {
    std::string name;  // its run's folder and columns (comparison_run_names)
    dampmatch::ModelLibrary library;
    std::string library_path;
    RunRecord record;
    // Its fit of a sublayer's curves, for a Masing library; else empty.
    std::function<ModelFit(const std::vector<double>& curve_values)> model_fit;
};

// The nonlinear method once through each library, in order, on the same
// profile, motion and options (options.method, library_path, record and
// model_fit are each library's). The runs are made one after the other and
// all held at the end: the memory they need together is checked before the
// first starts.
std::vector<SiteResults> run_library_comparison(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                                                const std::vector<ComparedLibrary>& libraries,
                                                const SiteOptions& options);

// The methods --method all runs, in its order.
const std::vector<std::string>& method_names();

}  // namespace dampmatch_site
