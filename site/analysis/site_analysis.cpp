#include "analysis/site_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/analysis_bounds.hpp"
#include "analysis/output_depths.hpp"
#include "analysis/run_memory.hpp"
#include "comparison/record_alignment.hpp"
#include "comparison/record_comparison.hpp"
#include "common/number_text.hpp"
#include "common/work_pool.hpp"
#include "curve_sets/curve_set_reading.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/linear_analysis.hpp"
#include "measures/motion_measures.hpp"
#include "measures/site_frequency.hpp"
#include "motion/integration_from_rest.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"
#include "result_records/model_fit_warnings.hpp"
#include "result_records/result_summaries.hpp"
#include "spectra/response_spectrum.hpp"
#include "spectra/surface_spectra.hpp"

namespace dampmatch_site {
namespace {

double column_depth_m(const Profile& profile) {
    double column_m = 0;
    for (const ProfileLayer& layer : profile.layers) column_m += layer.thickness_m;
    return column_m;
}

// The curves' backbone of the sublayer whose mid-depth is nearest depth_m.
StressStrainPath curve_backbone(const std::vector<Sublayer>& sublayers, double depth_m) {
    StressStrainPath backbone{depth_m, {0.0}, {0.0}};
    const Sublayer* nearest = nullptr;
    for (const Sublayer& s : sublayers) {
        if (nearest == nullptr || std::abs(s.depth_m - depth_m) < std::abs(nearest->depth_m - depth_m)) nearest = &s;
    }
    if (nearest == nullptr || nearest->curve_values.size() < 2 * static_cast<std::size_t>(curve_rows)) return backbone;
    for (std::size_t i = 0; i < static_cast<std::size_t>(curve_rows); ++i) {
        const double strain_percent = nearest->curve_values[i];
        backbone.strain_percent.push_back(strain_percent);
        backbone.stress_kpa.push_back(nearest->gmax_kpa * (strain_percent / 100) * nearest->curve_values[curve_rows + i]);
    }
    return backbone;
}

// A nonlinear column on a rigid base at a depth: its base and layers end
// there, the base's material the one below it.
void end_at_rigid_base(SiteResults& results, const std::vector<Sublayer>& sublayers) {
    const double base_m = results.nonlinear_base->depth_m;
    for (const Sublayer& s : sublayers) {
        if (s.top_m + s.thickness_m <= base_m) continue;
        results.base.vs_m_s = s.vs_m_s;
        results.base.unit_weight_kn_m3 = s.density_t_m3 * gravity_m_s2;
        results.base.damping_percent = s.curve_values.size() > 2 * static_cast<std::size_t>(curve_rows)
                                           ? s.curve_values[2 * static_cast<std::size_t>(curve_rows)]
                                           : 0.0;
        break;
    }
    results.base.depth_m = base_m;
    std::vector<LayerResult>& layers = results.layers;
    while (layers.size() > 1 && layers.back().top_m >= base_m * (1 - 1e-12)) layers.pop_back();
    layers.back().bottom_m = std::min(layers.back().bottom_m, base_m);
}

// One fit for each run of a layer's sublayers that share their curves.
void add_model_fits(std::vector<LayerResult>& layers, const std::vector<Sublayer>& sublayers,
                    const std::function<ModelFit(const std::vector<double>&)>& model_fit) {
    for (std::size_t i = 0; i < sublayers.size(); ++i) {
        const Sublayer& s = sublayers[i];
        if (s.layer_index < 0 || static_cast<std::size_t>(s.layer_index) >= layers.size()) continue;
        std::vector<ModelFit>& fits = layers[static_cast<std::size_t>(s.layer_index)].model_fits;
        const bool same = i > 0 && sublayers[i - 1].layer_index == s.layer_index &&
                          sublayers[i - 1].curve_values == s.curve_values;
        if (same && !fits.empty()) {
            fits.back().bottom_m = s.top_m + s.thickness_m;
            continue;
        }
        ModelFit fit = model_fit(s.curve_values);
        fit.top_m = s.top_m;
        fit.bottom_m = s.top_m + s.thickness_m;
        fits.push_back(std::move(fit));
    }
}

// The command's (or Python's) depths, else the profile's; the compared
// record's depth among them, so that the run computes its motion.
std::vector<double> output_depths(const Profile& profile, const SiteOptions& options) {
    std::vector<double> depths = options.output_depths_m.empty() ? profile.output_depths_m : options.output_depths_m;
    if (options.compare_with && std::find(depths.begin(), depths.end(), options.compare_with->depth_m) == depths.end()) {
        depths.push_back(options.compare_with->depth_m);
    }
    if (options.base_motion) {
        const double base_m = column_depth_m(profile);
        if (std::find(depths.begin(), depths.end(), base_m) == depths.end()) depths.push_back(base_m);
    }
    return depths;
}

// The record checked against the profile and the motion, on its samples.
std::optional<AlignedRecord> aligned_record(const Profile& profile, const Motion& motion, const SiteOptions& options) {
    if (!options.compare_with) return std::nullopt;
    const RecordToCompare& compare = *options.compare_with;
    check_output_depths({compare.depth_m}, profile, compare.depth_key);
    return align_record(*compare.record, motion.dt_s, motion.accel_g.size(), compare.record_key);
}

// Where the motion is given, for the frequency-domain methods.
BoundedInput bounded_input(const SiteOptions& options) {
    BoundedInput input;
    input.depth.depth_m = options.motion_depth_m;
    input.depth.max_amplification = options.max_amplification;
    input.depth_key = options.motion_depth_key;
    input.bound_key = options.max_amplification_key;
    return input;
}

// A depth given that is the column's base is the base: the run is the one
// without it.
bool motion_at_base(const Profile& profile, const SiteOptions& options) {
    return !options.motion_depth_m || *options.motion_depth_m >= column_depth_m(profile) * (1 - 1e-12);
}

void check_motion_depth(const Profile& profile, const SiteOptions& options) {
    check_input_depth(profile, bounded_input(options));
}

EquivalentLinearOptions equivalent_linear_options(const Profile& profile, const SiteOptions& options,
                                                  const std::vector<double>& depths) {
    EquivalentLinearOptions equivalent;
    equivalent.frequency_dependent = options.method == "frequency-dependent";
    equivalent.strain_shape = options.strain_shape;
    equivalent.magnitude = options.magnitude;
    equivalent.output_depths_m = depths;
    equivalent.input = bounded_input(options);
    const EquivalentLinearSettings& given = options.equivalent_linear;
    const EquivalentLinearSettings& profiles = profile.equivalent_linear;
    equivalent.strain_ratio = given.strain_ratio ? given.strain_ratio : profiles.strain_ratio;
    equivalent.tolerance_percent =
        given.tolerance_percent.value_or(profiles.tolerance_percent.value_or(equivalent.tolerance_percent));
    equivalent.max_iterations = given.iterations.value_or(profiles.iterations.value_or(equivalent.max_iterations));
    equivalent.threads = static_cast<std::size_t>(std::max(1, options.threads));
    return equivalent;
}

// The method that takes an outcrop motion at a depth in the column down to
// the column's base for the nonlinear method: the equivalent-linear, whose
// properties are compatible with the strains the motion makes on its way.
const char* const taking_down_method = "equivalent-linear";

// An outcrop motion at a depth in the column, taken to the base as the
// outcrop motion there (twice the half-space's up-going wave): what the
// nonlinear column, on its elastic half-space, is driven by. What the
// equivalent-linear run found (the bound acting, no convergence) goes into
// `warnings`, saying where it comes from.
Motion outcrop_taken_to_base(const Profile& profile, const Motion& motion, const SiteOptions& options,
                             NonlinearBase& base, std::vector<std::string>& warnings) {
    const double base_m = column_depth_m(profile);
    SiteOptions down = options;
    down.method = taking_down_method;
    const SiteResults taken = run_equivalent_linear(profile, split_into_sublayers(profile), motion, MotionType::outcrop,
                                                    equivalent_linear_options(profile, down, {base_m}));
    Motion at_base = motion;
    at_base.warnings.clear();
    at_base.accel_g = taken.depths.front().outcrop_accel_g;
    for (const std::string& warning : taken.warnings) {
        if (std::find(profile.warnings.begin(), profile.warnings.end(), warning) != profile.warnings.end()) continue;
        warnings.push_back("the outcrop motion taken to the base by the " + std::string(taking_down_method) +
                           " method: " + warning);
    }
    const RunStatistics& statistics = taken.statistics;
    base.taken_down_by = taking_down_method;
    base.taken_down_iterations = statistics.equivalent_linear_iterations;
    base.taken_down_converged = statistics.equivalent_linear_converged;
    return at_base;
}

// Where the nonlinear column ends with the motion at a depth in it, and how
// it is driven there; checks the depths asked of the run against it.
NonlinearBase nonlinear_base(const Profile& profile, const SiteOptions& options) {
    NonlinearBase base;
    const double depth_m = *options.motion_depth_m;
    if (options.motion_type == MotionType::outcrop) {
        base.depth_m = column_depth_m(profile);
        return base;
    }
    if (depth_m <= 0) {
        throw InputError(options.motion_depth_key + " " + number_text(depth_m) +
                         ": a within motion at the surface leaves the nonlinear column no height; give a surface "
                         "record as an outcrop motion, which the equivalent-linear method takes down first, or write "
                         "the motion at the base with a frequency-domain method (" + options.base_motion_key + ")");
    }
    base.depth_m = depth_m;
    base.rigid = true;
    if (options.loops_at_depth_m && *options.loops_at_depth_m > depth_m) {
        throw InputError(options.loops_at_key + " " + number_text(*options.loops_at_depth_m) +
                         ": the nonlinear column ends at the within motion's depth, " + number_text(depth_m) +
                         " m; give a depth down to it");
    }
    return base;
}

std::string nonlinear_base_note(const NonlinearBase& base, const SiteOptions& options) {
    const std::string at = number_text(*options.motion_depth_m) + " m";
    if (base.rigid) {
        return "the nonlinear column ends at the within motion's depth, " + at +
               ", on a rigid base that moves with it (a vertical array's downhole record); nothing below it is "
               "computed";
    }
    return "the outcrop motion at " + at + " taken to the column's base, " + number_text(base.depth_m) + " m, by the " +
           base.taken_down_by + " method (" + std::to_string(base.taken_down_iterations) + " iterations" +
           (base.taken_down_converged ? "" : ", not converged") +
           "); the nonlinear column runs from there on its elastic half-space";
}

// `among_methods`: run beside the others (--method all), whose depths below
// a nonlinear column's rigid base it leaves out with a warning; alone, it
// refuses them.
SiteResults run_method(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                       const SiteOptions& options, bool among_methods) {
    std::vector<double> depths = unsigned_zero_depths(output_depths(profile, options));
    check_output_depths(depths, profile, "output depths");
    check_motion_depth(profile, options);
    if (options.method == "nonlinear") {
        if (options.base_motion) {
            throw InputError(options.base_motion_key + ": the linear, equivalent-linear and frequency-dependent methods take a "
                             "motion down to the base; give one of them as the method");
        }
        NonlinearOptions nonlinear;
        nonlinear.motion_type = options.motion_type;
        nonlinear.loops_at_depth_m = options.loops_at_depth_m;
        nonlinear.progress = options.progress;
        nonlinear.threads = options.threads;
        std::optional<NonlinearBase> base;
        std::optional<Motion> taken_down;
        std::vector<std::string> warnings;
        if (!motion_at_base(profile, options)) {
            base = nonlinear_base(profile, options);
            if (base->rigid) {
                std::vector<double> below;
                for (double depth_m : depths) {
                    if (depth_m > base->depth_m) below.push_back(depth_m);
                }
                if (!below.empty()) {
                    std::string listed;
                    for (double depth_m : below) listed += (listed.empty() ? "" : ", ") + number_text(depth_m);
                    const std::string why = ": the nonlinear column ends at the within motion's depth, " +
                                            number_text(base->depth_m) + " m, on a rigid base";
                    if (!among_methods && options.compare_with && options.compare_with->depth_m > base->depth_m) {
                        throw InputError(options.compare_with->depth_key + " " +
                                         number_text(options.compare_with->depth_m) + why +
                                         "; compare a record down to it");
                    }
                    if (!among_methods) throw InputError("output depths " + listed + " m" + why + "; give depths down to it");
                    warnings.push_back("no nonlinear results at " + listed + " m" + why);
                    depths.erase(std::remove_if(depths.begin(), depths.end(),
                                                [&](double depth_m) { return depth_m > base->depth_m; }),
                                 depths.end());
                }
                nonlinear.rigid_base_m = base->depth_m;
            } else {
                taken_down = outcrop_taken_to_base(profile, motion, options, *base, warnings);
            }
            base->note = nonlinear_base_note(*base, options);
        }
        nonlinear.output_depths_m = depths;
        SiteResults results = run_nonlinear(profile, taken_down ? *taken_down : motion, library, nonlinear);
        results.library_path = options.library_path;
        if (taken_down) {
            // The results' input is the motion as given, at its depth.
            results.input_pga_g = 0;
            for (double a : motion.accel_g) results.input_pga_g = std::max(results.input_pga_g, std::fabs(a));
        }
        results.nonlinear_base = base;
        results.warnings.insert(results.warnings.end(), warnings.begin(), warnings.end());
        return results;
    }
    if (options.method == "linear") {
        return run_linear(profile, split_into_sublayers(profile), motion, options.motion_type, depths,
                          bounded_input(options), static_cast<std::size_t>(std::max(1, options.threads)));
    }
    if (options.method == "equivalent-linear" || options.method == "frequency-dependent") {
        return run_equivalent_linear(profile, split_into_sublayers(profile), motion, options.motion_type,
                                     equivalent_linear_options(profile, options, depths));
    }
    throw std::invalid_argument("unknown method " + options.method);
}

// What the results take from the input motion alone: the same for every
// method, so --method all derives it once for them all.
struct InputSpectra {
    std::vector<double> frequency_hz;  // of the amplification
    std::vector<double> smoothed_amplitude;
    MotionMeasures input_motion;
};

// Made before the method, as ever: the Fourier transform and the
// integrated histories of a long motion are a large part of its memory, and
// are freed before the method's own is taken.
InputSpectra input_spectra(const Profile& profile, const Motion& motion) {
    InputSpectra input;
    input.frequency_hz = result_frequencies(profile.discretization.max_frequency_hz, motion.dt_s);
    input.smoothed_amplitude = smoothed_fourier_amplitude(motion.accel_g, motion.dt_s, input.frequency_hz);
    // Integrated from rest as every method's surface motion is.
    const VelocityAndDisplacement integrated = integrate_from_rest(motion.accel_g, motion.dt_s, gravity_m_s2);
    input.input_motion =
        motion_measures(motion.accel_g, integrated.velocity_m_s, integrated.displacement_m, motion.dt_s);
    return input;
}

// And what they take from the input and the column alone, in little memory:
// made beside the method.
struct ColumnTheory {
    std::vector<double> input_psa_g;
    std::vector<double> linear_amplification;
    SiteMeasures site;
};

ColumnTheory column_theory(const Profile& profile, const Motion& motion, const SiteOptions& options,
                           const std::vector<double>& frequency_hz) {
    ColumnTheory theory;
    theory.input_psa_g = pseudo_spectral_acceleration(motion.accel_g, motion.dt_s, spectrum_periods());
    theory.linear_amplification = linear_surface_amplification(profile, split_into_sublayers(profile),
                                                               options.motion_type, frequency_hz,
                                                               bounded_input(options).depth);
    theory.site = site_measures(profile, split_into_sublayers(profile), options.motion_type);
    return theory;
}

// A run of more than one thread makes the column's theory on a thread of its
// own beside the method; a run of one (a study's realization) makes it in
// turn after the method. A failure of the input's spectra is reported before
// the method's, and the method's before the theory's.
struct InputParts {
    InputSpectra spectra;
    std::shared_future<ColumnTheory> theory;
};

InputParts input_parts(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                       const SiteOptions& options) {
    InputParts parts{input_spectra(profile, *motion), {}};
    const std::launch how = options.threads > 1 ? std::launch::async : std::launch::deferred;
    parts.theory = std::async(how, [&profile, motion, &options, frequency_hz = parts.spectra.frequency_hz] {
                       return column_theory(profile, *motion, options, frequency_hz);
                   }).share();
    return parts;
}

SiteResults analyse(const Profile& profile, const std::shared_ptr<const Motion>& shared,
                    const dampmatch::ModelLibrary& library, const SiteOptions& options, const InputParts& parts,
                    const std::optional<AlignedRecord>& record, bool among_methods) {
    const Motion& motion = *shared;
    const InputSpectra& input = parts.spectra;
    SiteResults results = run_method(profile, motion, library, options, among_methods);
    results.surface.input_accel_g = std::shared_ptr<const std::vector<double>>(shared, &motion.accel_g);
    std::vector<std::string> warnings = options.input_warnings;
    for (std::string& warning : results.warnings) {
        if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) warnings.push_back(std::move(warning));
    }
    results.warnings = std::move(warnings);
    results.record = options.record;
    // The surface's Fourier amplitude beside its response spectrum.
    const std::vector<double>& surface_g = results.surface.surface_accel_g;
    std::future<std::vector<double>> ratio =
        std::async(options.threads > 1 ? std::launch::async : std::launch::deferred, [&] {
            return fourier_amplification(input.smoothed_amplitude, surface_g, motion.dt_s, input.frequency_hz);
        });
    // (A failure below leaves `ratio` to finish before the results go: the
    // future of an async call waits for it.)
    const ColumnTheory& theory = parts.theory.get();
    results.spectra = response_spectra(theory.input_psa_g, surface_g, motion.dt_s, options.threads);
    results.amplification.frequency_hz = input.frequency_hz;
    results.amplification.input_amplitude = input.smoothed_amplitude;
    results.amplification.ratio = ratio.get();
    if (options.method == "linear") results.amplification.theory = theory.linear_amplification;
    results.transfer.frequency_hz = input.frequency_hz;
    results.transfer.linear_theory = theory.linear_amplification;
    results.transfer.fourier_ratio = results.amplification.ratio;
    complete_profile_results(results, profile);
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    for (DepthResult& depth : results.depths) {
        depth.backbone = curve_backbone(sublayers, depth.sublayer_depth_m);
        depth.within_psa_g =
            pseudo_spectral_acceleration(depth.accel_g, motion.dt_s, spectrum_periods(), 0.05, options.threads);
        if (!depth.outcrop_accel_g.empty()) {
            depth.outcrop_psa_g =
                pseudo_spectral_acceleration(depth.outcrop_accel_g, motion.dt_s, spectrum_periods(), 0.05, options.threads);
        }
    }
    results.motion_depth_m = options.motion_depth_m;
    if (options.base_motion) {
        results.base_motion_type = options.base_motion;
        const double base_m = column_depth_m(profile);
        for (const DepthResult& depth : results.depths) {
            if (depth.depth_m != base_m) continue;
            results.base_motion_g = *options.base_motion == MotionType::within ? depth.accel_g : depth.outcrop_accel_g;
            break;
        }
    }
    if (record) {
        for (const DepthResult& depth : results.depths) {
            if (depth.depth_m != options.compare_with->depth_m) continue;
            results.record_comparison = compare_with_record(depth.accel_g, motion.dt_s, *record, depth.depth_m);
            break;
        }
    }
    results.layers = layer_results(profile, results.sublayers);
    if (results.nonlinear_base && results.nonlinear_base->rigid) end_at_rigid_base(results, sublayers);
    if (options.model_fit && options.method == "nonlinear") {
        add_model_fits(results.layers, sublayers, options.model_fit);
        for (std::string& warning : model_fit_warnings(results.layers)) results.warnings.push_back(std::move(warning));
    }
    results.input_motion = input.input_motion;
    const SurfaceHistories& surface = results.surface;
    results.surface_motion = motion_measures(surface.surface_accel_g, surface.surface_velocity_m_s,
                                             surface.surface_displacement_m, motion.dt_s);
    results.site = theory.site;
    results.warnings.insert(results.warnings.end(), motion.warnings.begin(), motion.warnings.end());
    if (record) results.warnings.insert(results.warnings.end(), record->warnings.begin(), record->warnings.end());
    for (std::string& warning :
         past_last_strain_warnings(profile, largest_layer_strains(results.layers), options.method)) {
        results.warnings.push_back(std::move(warning));
    }
    return results;
}

// The runs of `methods` are all held at the end, with their depths;
// `several` names them in the refusal when they are more than one.
void check_memory(const Profile& profile, const Motion& motion, const std::vector<std::string>& methods,
                  const SiteOptions& options, const std::string& several = "") {
    const std::size_t depths = output_depths(profile, options).size();
    check_output_depth_count(depths, "output depths");
    if (!options.check_memory) return;
    double sublayers = 0;
    for (const ProfileLayer& layer : profile.layers) sublayers += sublayer_count(layer, profile.discretization);
    const std::size_t threads =
        threads_for_run(static_cast<std::size_t>(std::max(options.threads, 1)), static_cast<std::size_t>(sublayers));
    MemoryNeed need;
    for (const std::string& method : methods) {
        const MemoryNeed one = run_memory_need(profile, motion, method, depths, threads);
        need.depths_bytes += one.depths_bytes;
        need.run_bytes += one.run_bytes;
    }
    check_run_memory(need, depths, motion, available_memory_bytes(), methods.size(), several);
}

}  // namespace

const std::vector<std::string>& method_names() {
    static const std::vector<std::string> names{"nonlinear", "linear", "equivalent-linear", "frequency-dependent"};
    return names;
}

SiteResults run_site_analysis(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                              const dampmatch::ModelLibrary& library, const SiteOptions& options) {
    check_analysis_bounds(profile, *motion, options.method);
    check_memory(profile, *motion, {options.method}, options);
    const std::optional<AlignedRecord> record = aligned_record(profile, *motion, options);
    return analyse(profile, motion, library, options, input_parts(profile, motion, options), record, false);
}

SiteResults run_site_analysis(const Profile& profile, const Motion& motion, const dampmatch::ModelLibrary& library,
                              const SiteOptions& options) {
    return run_site_analysis(profile, std::make_shared<const Motion>(motion), library, options);
}

std::vector<SiteResults> run_all_methods(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options) {
    check_analysis_bounds(profile, *motion, "all");
    check_memory(profile, *motion, method_names(), options, "methods");
    const std::optional<AlignedRecord> record = aligned_record(profile, *motion, options);
    const InputParts input = input_parts(profile, motion, options);
    std::vector<SiteResults> runs;
    for (const std::string& method : method_names()) {
        SiteOptions one = options;
        one.method = method;
        runs.push_back(analyse(profile, motion, library, one, input, record, true));
    }
    return runs;
}

std::vector<SiteResults> run_library_comparison(const Profile& profile, const std::shared_ptr<const Motion>& motion,
                                                const std::vector<ComparedLibrary>& libraries,
                                                const SiteOptions& options) {
    check_analysis_bounds(profile, *motion, "nonlinear");
    check_memory(profile, *motion, std::vector<std::string>(libraries.size(), "nonlinear"), options, "libraries");
    const std::optional<AlignedRecord> record = aligned_record(profile, *motion, options);
    const InputParts input = input_parts(profile, motion, options);
    std::vector<SiteResults> runs;
    for (const ComparedLibrary& library : libraries) {
        SiteOptions one = options;
        one.method = "nonlinear";
        one.library_path = library.library_path;
        one.record = library.record;
        one.model_fit = library.model_fit;
        runs.push_back(analyse(profile, motion, library.library, one, input, record, false));
        runs.back().name = library.name;
    }
    return runs;
}

std::vector<SiteResults> run_all_methods(const Profile& profile, const Motion& motion,
                                         const dampmatch::ModelLibrary& library, const SiteOptions& options) {
    return run_all_methods(profile, std::make_shared<const Motion>(motion), library, options);
}

}  // namespace dampmatch_site
