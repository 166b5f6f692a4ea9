#include "site_run.hpp"

#include <algorithm>
#include <chrono>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/equivalent_linear_settings.hpp"
#include "analysis/output_depths.hpp"
#include "analysis/scaled_motion_warnings.hpp"
#include "analysis/comparison_run_names.hpp"
#include "analysis/site_analysis.hpp"
#include "common/usable_cores.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "interruption_handling.hpp"
#include "library_location.hpp"
#include "masing_runs.hpp"
#include "model_options.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "plots/gnuplot_process.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "rvt/rvt_report.hpp"
#include "reading/input_error.hpp"
#include "result_sets/result_set.hpp"
#include "result_sets/result_set_writing.hpp"
#include "result_sets/run_result_sets.hpp"
#include "rvt/rvt_input.hpp"
#include "rvt/rvt_result_set.hpp"
#include "rvt/rvt_site_response.hpp"
#include "site_inputs.hpp"
#include "site_printing.hpp"
#include "site_study.hpp"

namespace dampmatch_cli {
namespace {

constexpr int exit_analysis_stopped = 1;

void check_library_comparison(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    const std::string what = "--compare-libraries";
    if (!options.library.empty()) {
        throw dampmatch_site::InputError("--library: " + what + " names every library; give it there");
    }
    if (options.method_given && options.method != "nonlinear") {
        throw dampmatch_site::InputError("--method " + options.method + ": " + what +
                                         " runs the nonlinear method through each library; leave --method out");
    }
    if (options.report) throw dampmatch_site::InputError("--report: " + what + " has no report yet; leave it out");
    if (wants_study(options.study, profile) || options.study.strict || options.study.seed) {
        throw dampmatch_site::InputError(what + ": not with a randomized study (--realizations, --variation-seed, "
                                                "--strict or the profile's [variation])");
    }
    dampmatch_site::comparison_run_names(options.compare_libraries, what);
}

// A run alone takes up to four cores: more gave a nonlinear run's sublayers
// and the spectra little, and the machine may be shared.
constexpr int one_run_default_threads = 4;

int one_run_threads(int asked) {
    if (asked > 0) return asked;
    const int cores = static_cast<int>(dampmatch_site::usable_cores());
    return std::clamp(cores, 1, one_run_default_threads);
}

// One run's threads (its spectra, its files, a nonlinear run's sublayers)
// allocate little, and each would otherwise get a heap of its own from the C
// library that keeps what it freed: the transforms of a long motion's
// spectra, several MB each, held to the end of the run. A study's threads,
// which allocate a realization's arrays all the time, keep theirs.
void keep_one_heap() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}

// The profile read, with the form of G* the command line chooses over its own.
dampmatch_site::Profile site_profile(const SiteCommandOptions& options) {
    dampmatch_site::Profile profile =
        options.profile.empty() ? dampmatch_site::builtin_profile()
                                : dampmatch_site::read_profile_file(options.profile, {options.accept_implausible});
    if (options.complex_modulus) {
        profile.complex_modulus =
            dampmatch_site::complex_modulus_form_option(*options.complex_modulus, "--complex-modulus");
    }
    return profile;
}

// --motion-depth over the profile's [input] depth, with its bound, checked.
dampmatch_site::BoundedInput rvt_input_place(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    dampmatch_site::BoundedInput place;
    place.depth.depth_m = options.motion_depth_m ? options.motion_depth_m : profile.motion_depth_m;
    if (!options.motion_depth_m && profile.motion_depth_m) place.depth_key = profile.source + ": [input] depth";
    if (options.max_amplification && !place.depth.depth_m) {
        throw dampmatch_site::InputError("--max-amplification: bounds the spectrum taken down from --motion-depth; give "
                                         "the depth it is at");
    }
    if (place.depth.depth_m && *place.depth.depth_m == 0) place.depth.depth_m = 0.0;
    place.depth.max_amplification = options.max_amplification.value_or(dampmatch_site::default_max_amplification);
    dampmatch_site::check_input_depth(profile, place);
    return place;
}

// What makes a run an RVT run, for messages: "--rvt", or the profile's [rvt].
std::string rvt_given_by(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    return options.rvt.empty() ? profile.source + "'s [rvt]" : std::string("--rvt");
}

// --rvt or the profile's [rvt]: the linear or equivalent-linear method on a
// Fourier amplitude spectrum, with peaks from random vibration theory; no
// time series. --rvt's keys go over the profile's.
int run_rvt(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    const std::string by = rvt_given_by(options, profile);
    const std::string method = options.method_given ? options.method : "equivalent-linear";
    if (method != "linear" && method != "equivalent-linear") {
        throw dampmatch_site::InputError("--method " + method + ": " + by +
                                         " runs linear or equivalent-linear only (no time series to step through)");
    }
    const MotionOptions& motion = options.motion;
    if (!motion.file.empty() || motion.scale_pga_g || motion.dt_s || !motion.units.empty() || motion.source_given ||
        motion.magnitude_given) {
        throw dampmatch_site::InputError(by + " replaces --motion, --dt, --motion-units, --scale-pga, --seed, "
                                         "--magnitude and --distance (give magnitude= and distance= inside --rvt)");
    }
    if (options.loops_at_m) throw dampmatch_site::InputError("--loops-at: " + by + " gives peaks, not stress-strain paths");
    if (!options.output_depths_m.empty()) {
        throw dampmatch_site::InputError("--output-depths: " + by + " gives peaks, not histories at depth");
    }
    if (!options.library.empty()) throw dampmatch_site::InputError("--library: " + by + " loads no model library");
    if (!options.compare_libraries.empty()) {
        throw dampmatch_site::InputError("--compare-libraries: " + by + " loads no model library");
    }
    if (!options.base_motion.empty()) {
        throw dampmatch_site::InputError("--base-motion: " + by + " gives a spectrum, not a motion's history to write "
                                         "at the base");
    }
    if (!options.compare_with.empty() || options.compare_at_m) {
        throw dampmatch_site::InputError("--compare-with: " + by + " gives peaks, not a history to compare with a record");
    }
    const dampmatch_site::RvtInput input =
        dampmatch_site::run_rvt_input(profile, dampmatch_site::rvt_items(options.rvt, "--rvt"), "--rvt");
    if (wants_study(options.study, profile) || options.study.strict) {
        throw dampmatch_site::InputError(by + ": a randomized study (--realizations, --variation-seed, --strict or the "
                                         "profile's [variation]) runs time series; not with " + by);
    }
    for (const std::string& warning : profile.warnings) std::fprintf(stderr, "dampmatch: %s\n", shown(warning).c_str());
    const dampmatch_site::RvtMotion rvt_motion = dampmatch_site::rvt_motion(input);
    dampmatch_site::check_result_set_target(options.out, run_inputs(options, profile, ""));
    const auto start = std::chrono::steady_clock::now();
    dampmatch_site::RvtSiteOptions site = dampmatch_site::rvt_site_options(
        profile, options.equivalent_linear, method == "equivalent-linear", dampmatch_site::rvt_magnitude(input),
        input.peak_factor, input.oscillator, input.site_duration);
    site.input_place = rvt_input_place(options, profile);
    const dampmatch_site::MotionType type =
        options.motion_type == "within" ? dampmatch_site::MotionType::within : dampmatch_site::MotionType::outcrop;
    dampmatch_site::RvtSiteResults results =
        dampmatch_site::run_rvt_site(profile, dampmatch_site::split_into_sublayers(profile), rvt_motion, type, site);
    const double run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    dampmatch_site::RvtRunDescription run;
    run.profile_title = profile.title;
    run.profile_source = profile.source;
    run.motion_type = type;
    run.record = run_record(options, profile, "");
    dampmatch_site::ResultSet set = dampmatch_site::rvt_result_set(results, run, options.plot);
    if (options.report) {
        dampmatch_site::ReportPage page = dampmatch_site::rvt_report_page(results, run, profile);
        dampmatch_site::add_page(set, "report.html", std::move(page.html), std::move(page.svg_scripts), "the report");
    }
    try {
        dampmatch_site::write_result_set(set, options.out);
    } catch (const dampmatch_site::NonFiniteResult& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "dampmatch: %s\n", shown(error.what()).c_str());
        return exit_analysis_stopped;
    }
    print_rvt_run(profile, input, rvt_motion, type, site, results, run_time_s, options.out, options.plot);
    if (options.report) std::printf("report in %s/report.html\n", shown(options.out).c_str());
    return 0;
}

}  // namespace

int run_site(const SiteCommandOptions& given) {
    note_interruption_target(given.out);
    SiteCommandOptions options = given;
    options.output_depths_m = dampmatch_site::unsigned_zero_depths(given.output_depths_m);
    if (options.loops_at_m && *options.loops_at_m == 0) options.loops_at_m = 0.0;
    if (options.compare_at_m && *options.compare_at_m == 0) options.compare_at_m = 0.0;
    dampmatch_site::check_inputs_outside(options.out, named_inputs(options));
    options.plot = given.plot || given.report;
    if (options.plot) dampmatch_site::require_gnuplot();
    dampmatch_site::check_equivalent_linear_settings(options.equivalent_linear,
                                                     {"--strain-ratio", "--eql-tolerance", "--eql-iterations"});
    const dampmatch_site::Profile profile = site_profile(options);
    if (!options.rvt.empty() || profile.rvt) return run_rvt(options, profile);
    if (!wants_study(options.study, profile)) keep_one_heap();
    check_loops_at(options, profile);
    dampmatch_site::check_output_depths(options.output_depths_m, profile, "--output-depths");
    const std::shared_ptr<const dampmatch_site::Motion> compared_record = read_compared_record(options, profile);
    if (options.motion.magnitude_given && runs_equivalent_linear(options.method)) {
        dampmatch_site::check_strain_ratio_magnitude(options.motion.source.magnitude, "--magnitude");
    }
    // Shared with the results, which read their input history from it.
    const auto shared_motion =
        std::make_shared<const dampmatch_site::Motion>(load_motion(options.motion, options.method));
    const dampmatch_site::Motion& motion = *shared_motion;
    // Only the nonlinear method calls a model; the others read the curve sets.
    const bool uses_model = options.method == "nonlinear" || options.method == "all";
    if (!uses_model && !options.library.empty()) {
        throw dampmatch_site::InputError("--library: the " + options.method +
                                         " method reads the curve sets and loads no model library");
    }
    const bool comparing = !options.compare_libraries.empty();
    if (comparing) check_library_comparison(options, profile);
    // --library over the profile's `library`; neither: the default.
    ModelOptions model;
    model.library = comparing ? options.compare_libraries.front()
                              : options.library.empty() ? profile.library : options.library;
    const dampmatch::ModelLibrary library = uses_model ? open_library(model) : dampmatch::ModelLibrary{};
    // --compare-libraries: the others, each run as the first is.
    std::vector<dampmatch::ModelLibrary> compared;
    for (std::size_t i = 1; i < options.compare_libraries.size(); ++i) {
        ModelOptions other;
        other.library = options.compare_libraries[i];
        compared.push_back(open_library(other));
    }
    std::vector<std::string> inputs = run_inputs(options, profile, uses_model ? library_path(model.library) : "");
    for (const std::string& name : options.compare_libraries) inputs.push_back(library_path(name));
    dampmatch_site::check_result_set_target(options.out, inputs);
    dampmatch_site::SiteOptions site;
    site.input_warnings = profile.warnings;
    const std::optional<dampmatch::MasingFamily> family = uses_model ? masing_family(model.library) : std::nullopt;
    std::vector<std::string> library_warnings;
    const std::vector<std::string> chosen = comparing ? options.compare_libraries : std::vector<std::string>{model.library};
    for (const std::string& name : uses_model ? chosen : std::vector<std::string>{}) {
        if (const auto masing = masing_family(name)) {
            if (const auto warning = dampmatch_masing_runs::missing_viscous_damping(*masing, profile)) {
                library_warnings.push_back(*warning);
            }
        }
    }
    if (family) dampmatch_masing_runs::record_model_fits(site, *family);
    site.input_warnings.insert(site.input_warnings.end(), library_warnings.begin(), library_warnings.end());
    const std::vector<std::string> scaled =
        options.motion.scale_pga_g ? dampmatch_site::scaled_peak_warnings(*options.motion.scale_pga_g, "--scale-pga")
                                   : std::vector<std::string>{};
    site.input_warnings.insert(site.input_warnings.end(), scaled.begin(), scaled.end());
    for (const std::string& warning : profile.warnings) std::fprintf(stderr, "dampmatch: %s\n", shown(warning).c_str());
    for (const std::string& warning : library_warnings) std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
    for (const std::string& warning : scaled) std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
    for (const std::string& warning : motion.warnings) std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
    std::vector<std::string> printed = site.input_warnings;
    printed.insert(printed.end(), motion.warnings.begin(), motion.warnings.end());

    ProgressLine progress;
    site.method = options.method;
    site.motion_type =
        options.motion_type == "within" ? dampmatch_site::MotionType::within : dampmatch_site::MotionType::outcrop;
    // --motion-depth over the profile's [input] depth.
    const std::optional<double> motion_depth_m = options.motion_depth_m ? options.motion_depth_m : profile.motion_depth_m;
    if (!options.motion_depth_m && profile.motion_depth_m) site.motion_depth_key = profile.source + ": [input] depth";
    if (options.max_amplification && !motion_depth_m) {
        throw dampmatch_site::InputError("--max-amplification: bounds the motion taken down from --motion-depth; give "
                                         "the depth the motion is at");
    }
    if (motion_depth_m) site.motion_depth_m = *motion_depth_m == 0 ? 0.0 : *motion_depth_m;
    if (options.max_amplification) site.max_amplification = *options.max_amplification;
    if (!options.base_motion.empty()) {
        site.base_motion =
            options.base_motion == "within" ? dampmatch_site::MotionType::within : dampmatch_site::MotionType::outcrop;
    }
    if (uses_model) site.library_path = library_path(model.library);
    site.loops_at_depth_m = options.loops_at_m;
    site.output_depths_m = run_depths(options, profile);
    if (options.motion.magnitude_given) site.magnitude = options.motion.source.magnitude;
    site.equivalent_linear = options.equivalent_linear;
    site.strain_shape = options.strain_shape == "fitted" ? dampmatch_site::StrainShapeForm::fitted
                                                         : dampmatch_site::StrainShapeForm::smoothed;
    site.progress = [&progress](double fraction) { progress.update(fraction); };
    site.threads = one_run_threads(options.study.threads);
    // The digests of the files read (the model library's, a long motion's)
    // are taken while the run goes; a file that cannot be read is still
    // reported before anything the run found.
    std::future<dampmatch_site::RunRecord> record = std::async(
        std::launch::async, [&options, &profile, library = site.library_path] { return run_record(options, profile, library); });
    if (compared_record) {
        site.compare_with = dampmatch_site::RecordToCompare{compared_record, *options.compare_at_m};
        for (const std::string& warning : compared_record->warnings) {
            std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
            site.input_warnings.push_back(warning);
            printed.push_back(warning);
        }
    }
    if (wants_study(options.study, profile)) {
        if (compared_record) {
            throw dampmatch_site::InputError("--compare-with: a study writes statistics, not one history to compare "
                                             "with a record");
        }
        if (!options.base_motion.empty()) {
            throw dampmatch_site::InputError("--base-motion: a study writes statistics, not one motion at the base");
        }
        if (!options.output_depths_m.empty()) {
            throw dampmatch_site::InputError("--output-depths: a study writes statistics, not histories at depth");
        }
        // Its realizations leave the profile's [output] depths out too.
        dampmatch_site::Profile studied = profile;
        studied.output_depths_m.clear();
        site.output_depths_m.clear();
        site.record = record.get();
        return run_site_study(options.study, studied, motion, library, site, options.out, options.plot, options.report);
    }
    if (options.study.seed) {
        throw dampmatch_site::InputError("--variation-seed: no study to seed (give --realizations or a [variation] "
                                         "table)");
    }
    if (options.study.strict) {
        throw dampmatch_site::InputError("--strict: no study to hold to it (give --realizations or a [variation] "
                                         "table)");
    }
    std::vector<dampmatch_site::SiteResults> runs;
    try {
        try {
            if (comparing) {
                const std::vector<std::string> names =
                    dampmatch_site::comparison_run_names(options.compare_libraries, "--compare-libraries");
                std::vector<dampmatch_site::ComparedLibrary> libraries;
                for (std::size_t i = 0; i < names.size(); ++i) {
                    const std::string& chosen_library = options.compare_libraries[i];
                    dampmatch_site::ComparedLibrary one;
                    one.name = names[i];
                    one.library = i == 0 ? library : compared[i - 1];
                    one.library_path = library_path(chosen_library);
                    one.record = run_record(options, profile, one.library_path);
                    if (const auto masing = masing_family(chosen_library)) {
                        one.model_fit = [masing](const std::vector<double>& values) {
                            return dampmatch_masing_runs::model_fit(*masing, values);
                        };
                    }
                    libraries.push_back(std::move(one));
                }
                runs = dampmatch_site::run_library_comparison(profile, shared_motion, libraries, site);
            } else if (options.method == "all") {
                runs = dampmatch_site::run_all_methods(profile, shared_motion, library, site);
            } else {
                runs.push_back(dampmatch_site::run_site_analysis(profile, shared_motion, library, site));
            }
        } catch (...) {
            record.get();
            throw;
        }
        const dampmatch_site::RunRecord digests = record.get();
        for (dampmatch_site::SiteResults& run : runs) {
            if (!comparing) run.record = digests;
        }
    } catch (const dampmatch_site::AnalysisError& error) {
        progress.clear();
        std::fflush(stdout);
        std::fprintf(stderr, "dampmatch: analysis stopped %s\n", shown(error.what()).c_str());
        return exit_analysis_stopped;
    }
    progress.clear();
    const dampmatch_site::ResultSet set =
        dampmatch_site::site_result_set(runs, options.plot, options.report, {options.psa_axis == "log"});
    try {
        dampmatch_site::write_result_set(set, options.out);
    } catch (const dampmatch_site::NonFiniteResult& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "dampmatch: %s\n", shown(error.what()).c_str());
        return exit_analysis_stopped;
    }
    if (runs.size() == 1) {
        print_table(runs.front(), options.out, set);
        print_depth_files(runs.front(), options.out, set, false);
        print_record_comparison(runs.front(), options.out);
        if (options.report) std::printf("report in %s/report.html\n", shown(options.out).c_str());
        print_warnings(runs.front(), printed);
        return 0;
    }
    print_comparison(runs, options.out, set);
    // The run of the most depths: a nonlinear column on a rigid base leaves out those below it.
    const dampmatch_site::SiteResults* listed = &runs.front();
    for (const dampmatch_site::SiteResults& run : runs) {
        if (run.depths.size() > listed->depths.size()) listed = &run;
    }
    print_depth_files(*listed, options.out, set, true);
    for (const dampmatch_site::SiteResults& run : runs) {
        print_record_comparison(run, options.out + "/" + dampmatch_site::run_name(run));
    }
    if (options.report) std::printf("report in %s/report.html\n", shown(options.out).c_str());
    for (const dampmatch_site::SiteResults& run : runs) print_warnings(run, printed);
    return 0;
}

}  // namespace dampmatch_cli
