// dampmatch.site: one site-response analysis from a profile (a file or a dict
// with the file's structure) and a motion (a file, an array or the built-in
// one) to a Result, whose arrays and files come from the results record the
// command writes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/scaled_motion_warnings.hpp"
#include "analysis/equivalent_linear_settings.hpp"
#include "analysis/comparison_run_names.hpp"
#include "analysis/site_analysis.hpp"
#include "common/number_text.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "bindings.hpp"
#include "dampmatch/model_host.hpp"
#include "interruptible.hpp"
#include "library_choice.hpp"
#include "masing_runs.hpp"
#include "motion/motion_checks.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "numpy_arrays.hpp"
#include "analysis/output_depths.hpp"
#include "result_sets/result_set_writing.hpp"
#include "result_sets/run_result_sets.hpp"
#include "plots/gnuplot_process.hpp"
#include "profile/profile_reading.hpp"
#include "profile_dict.hpp"
#include "run_arguments.hpp"
#include "study/study.hpp"
#include "reading/input_error.hpp"
#include "result_records/record_comparison_json.hpp"
#include "result_records/result_files.hpp"
#include "set_files.hpp"
#include "site_result.hpp"
#include "tracing/run_record.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

using dampmatch_site::InputError;
using dampmatch_site::number_text;

// The built-in point source, when no motion is given, and whether the caller
// chose any of it.
struct SourceChoice {
    dampmatch_site::PointSource source;
    bool given = false;
};

dampmatch_site::Motion builtin_motion(const dampmatch_site::PointSource& source) {
    if (!(source.magnitude >= 3 && source.magnitude <= 9)) {
        throw InputError("magnitude: " + number_text(source.magnitude) + " is outside 3 to 9");
    }
    if (!(source.distance_km > 0) || !std::isfinite(source.distance_km)) {
        throw InputError("distance: " + number_text(source.distance_km) + " is not a positive distance in km");
    }
    return dampmatch_site::synthetic_motion(source);
}

void require_time_step(double dt_s, const std::string& key = "dt") {
    if (!(dt_s > 0) || !std::isfinite(dt_s)) throw InputError(key + ": " + number_text(dt_s) + " is not a positive time step in s");
    dampmatch_site::require_motion_step(dt_s, key);
}

std::optional<dampmatch_site::AccelerationUnit> units_of(const std::optional<std::string>& units,
                                                         const std::string& key = "motion_units") {
    if (!units) return std::nullopt;
    const std::optional<dampmatch_site::AccelerationUnit> unit = dampmatch_site::unit_named(*units);
    if (!unit) throw InputError(key + ": '" + *units + "' is not g, m/s2 or cm/s2");
    return unit;
}

// compare_with and at, both or neither, as the command takes --compare-with
// and --at: the record read as a motion file is, in its units, and its depth
// checked against the profile; null without one.
std::shared_ptr<const dampmatch_site::Motion> compared_record(const py::object& compare_with, std::optional<double> at_m,
                                                              std::optional<double> compare_dt_s,
                                                              const std::optional<std::string>& compare_units,
                                                              const dampmatch_site::Profile& profile) {
    if (compare_with.is_none()) {
        if (at_m) throw InputError("at: the depth of a record; give it compare_with=FILE");
        if (compare_dt_s || compare_units) throw InputError("compare_dt and compare_units describe a compare_with file");
        return nullptr;
    }
    if (!is_path(compare_with)) {
        throw InputError("compare_with: the path of a recorded motion's file is expected (any form a motion file "
                         "takes), not an array");
    }
    const std::string path = path_of(compare_with);
    if (!at_m) {
        throw InputError("compare_with " + path + ": give at=DEPTH, the depth (m) it was recorded at (0 at the surface)");
    }
    dampmatch_site::check_output_depths({*at_m}, profile, "at");
    if (compare_dt_s) require_time_step(*compare_dt_s, "compare_dt");
    dampmatch_site::MotionFileOptions reading;
    reading.dt_s = compare_dt_s;
    reading.units = units_of(compare_units, "compare_units");
    reading.dt_option = "compare_dt";
    reading.units_option = "compare_units=";
    return std::make_shared<const dampmatch_site::Motion>(dampmatch_site::read_motion_file(path, reading));
}

dampmatch_site::Motion array_motion(const py::array_t<double, py::array::c_style | py::array::forcecast>& accel_g,
                                    std::optional<double> dt_s, std::optional<dampmatch_site::AccelerationUnit> units) {
    if (!dt_s) throw InputError("dt: the time step (s) of a motion given as an array is missing");
    require_time_step(*dt_s);
    if (accel_g.ndim() != 1 || accel_g.shape(0) < 2) {
        throw InputError("motion: an array of accelerations (g) of one dimension and two values or more is expected");
    }
    dampmatch_site::Motion motion;
    motion.name = "array";
    motion.dt_s = *dt_s;
    motion.accel_g.assign(accel_g.data(), accel_g.data() + accel_g.shape(0));
    for (std::size_t k = 0; k < motion.accel_g.size(); ++k) {
        if (!std::isfinite(motion.accel_g[k])) {
            throw InputError("motion[" + std::to_string(k) + "]: " + number_text(motion.accel_g[k]) + " is not a number");
        }
        if (units) motion.accel_g[k] /= dampmatch_site::units_per_g(*units);
    }
    dampmatch_site::require_plausible_accelerations(motion, "motion", {units.has_value(), "motion_units="});
    return motion;
}

dampmatch_site::Motion load_motion(const py::object& motion, std::optional<double> dt_s, const SourceChoice& source,
                                   std::optional<double> scale_pga_g, const std::optional<std::string>& motion_units) {
    const std::optional<dampmatch_site::AccelerationUnit> units = units_of(motion_units);
    dampmatch_site::Motion loaded;
    const bool is_path = py::isinstance<py::str>(motion) || py::hasattr(motion, "__fspath__");
    if (!motion.is_none() && !is_path) {
        if (source.given) {
            throw InputError("seed, magnitude and distance describe the built-in motion, not an array (magnitude also "
                             "sets the equivalent-linear strain ratio, with method='equivalent-linear')");
        }
        loaded = array_motion(motion, dt_s, units);
    } else if (motion.is_none()) {
        if (dt_s) throw InputError("dt: only for a motion given as an array or a one-column file");
        if (units) throw InputError("motion_units: only for a motion given as an array or a file");
        loaded = builtin_motion(source.source);
    } else {
        const std::string path = py::str(py::module_::import("os").attr("fspath")(motion));
        if (source.given) {
            throw InputError("seed, magnitude and distance describe the built-in motion, not " + path +
                             " (magnitude also sets the equivalent-linear strain ratio, with "
                             "method='equivalent-linear')");
        }
        if (dt_s) require_time_step(*dt_s);
        dampmatch_site::MotionFileOptions reading;
        reading.dt_s = dt_s;
        reading.units = units;
        reading.dt_option = "dt";
        reading.units_option = "motion_units=";
        loaded = dampmatch_site::read_motion_file(path, reading);
    }
    if (scale_pga_g) {
        if (!(*scale_pga_g > 0) || !std::isfinite(*scale_pga_g)) {
            throw InputError("scale_pga: " + number_text(*scale_pga_g) + " is not a positive acceleration in g");
        }
        dampmatch_site::scale_to_pga(loaded, *scale_pga_g);
    }
    return loaded;
}

dampmatch_site::MotionType motion_type_of(const std::string& name) {
    if (name == "outcrop") return dampmatch_site::MotionType::outcrop;
    if (name == "within") return dampmatch_site::MotionType::within;
    throw InputError("motion_type: '" + name + "' is not outcrop or within");
}

// A Result, or for method "all" a Comparison of every method, for
// compare_libraries one of every library.
py::object run_site(const py::object& profile, const py::object& motion, std::optional<double> dt_s,
                const std::string& method, std::optional<double> scale_pga_g, const std::string& motion_type,
                const std::optional<std::string>& library, std::optional<std::uint64_t> seed,
                std::optional<double> magnitude, std::optional<double> distance_km,
                std::optional<double> loops_at_depth_m, const std::optional<std::string>& motion_units,
                std::optional<double> strain_ratio, std::optional<double> eql_tolerance,
                std::optional<int> eql_iterations, const std::optional<std::vector<double>>& output_depths,
                std::optional<std::int64_t> realization, std::optional<std::uint64_t> variation_seed,
                const std::string& strain_shape, const std::optional<std::string>& complex_modulus,
                const py::object& compare_with, std::optional<double> at_m, std::optional<double> compare_dt_s,
                const std::optional<std::string>& compare_units, bool accept_implausible,
                std::optional<double> motion_depth_m, std::optional<double> max_amplification,
                const std::optional<std::string>& base_motion,
                const std::optional<std::vector<std::string>>& compare_libraries) {
    dampmatch_site::Profile median = load_profile(profile, accept_implausible);
    if (complex_modulus) {
        median.complex_modulus = dampmatch_site::complex_modulus_form_option(*complex_modulus, "complex_modulus");
    }
    if (strain_shape != "smoothed" && strain_shape != "fitted") {
        throw InputError("strain_shape: '" + strain_shape + "' is not smoothed or fitted");
    }
    if (realization && *realization < 0) {
        throw InputError("realization: " + std::to_string(*realization) + " is not a realization's index (0 or more)");
    }
    if (variation_seed && !realization) throw InputError("variation_seed: only with realization=");
    // One realization of the profile's randomized study, as the study draws it.
    dampmatch_site::Profile read =
        realization ? dampmatch_site::study_realization(median, static_cast<std::uint64_t>(*realization), variation_seed)
                    : median;
    // As the study runs it: without the profile's [output] depths, which a
    // drawn column may not reach.
    if (realization) read.output_depths_m.clear();
    const bool all = method == "all";
    const bool runs_equivalent_linear = method == "equivalent-linear" || method == "frequency-dependent" || all;
    if (magnitude && runs_equivalent_linear) dampmatch_site::check_strain_ratio_magnitude(*magnitude, "magnitude");
    // magnitude also sets the equivalent-linear strain ratio, so it may come
    // with a motion of any kind there.
    const bool magnitude_is_the_methods = runs_equivalent_linear && !motion.is_none();
    SourceChoice source;
    source.given = seed || distance_km || (magnitude && !magnitude_is_the_methods);
    source.source.seed = seed.value_or(source.source.seed);
    source.source.magnitude = magnitude.value_or(source.source.magnitude);
    source.source.distance_km = distance_km.value_or(source.source.distance_km);
    // Shared with the results, whose input arrays are its samples.
    const auto shared_input =
        std::make_shared<const dampmatch_site::Motion>(load_motion(motion, dt_s, source, scale_pga_g, motion_units));
    const dampmatch_site::Motion& input = *shared_input;
    // Only the nonlinear method calls a model; the others read the curve sets.
    const bool uses_model = method == "nonlinear" || all;
    if (!uses_model && library) {
        throw InputError("library: the " + method + " method reads the curve sets and loads no model library");
    }
    // compare_libraries: the nonlinear method through each, as the command's
    // --compare-libraries runs it.
    const bool comparing = compare_libraries.has_value();
    if (comparing) {
        if (library) throw InputError("library: compare_libraries names every library; give it there");
        if (method != "nonlinear") {
            throw InputError("method " + method +
                             ": compare_libraries runs the nonlinear method through each library; leave method out");
        }
        if (realization) throw InputError("compare_libraries: not with a randomized study's realization");
        dampmatch_site::comparison_run_names(*compare_libraries, "compare_libraries");
    }
    if (!uses_model && loops_at_depth_m) {
        throw InputError("loops_at: the stress-strain path is the nonlinear method's (method '" + method + "')");
    }
    dampmatch_site::SiteOptions options;
    options.method = method;
    options.motion_type = motion_type_of(motion_type);
    // As the command takes --motion-depth, --max-amplification and
    // --base-motion, the keys named as Python spells them; motion_depth over
    // the profile's [input] depth.
    options.motion_depth_key = "motion_depth";
    const bool profile_depth = !motion_depth_m && read.motion_depth_m;
    if (profile_depth) options.motion_depth_key = read.source + ": [input] depth";
    if (max_amplification && !motion_depth_m && !profile_depth) {
        throw InputError("max_amplification: bounds the motion taken down from motion_depth; give the depth the "
                         "motion is at");
    }
    if (motion_depth_m && *motion_depth_m == 0) motion_depth_m = 0.0;  // -0 is the surface
    options.motion_depth_m = profile_depth ? read.motion_depth_m : motion_depth_m;
    if (max_amplification) options.max_amplification = *max_amplification;
    options.max_amplification_key = "max_amplification";
    options.base_motion_key = "base_motion";
    options.loops_at_key = "loops_at";
    if (base_motion) {
        if (*base_motion != "outcrop" && *base_motion != "within") {
            throw InputError("base_motion: '" + *base_motion + "' is not outcrop or within");
        }
        options.base_motion = motion_type_of(*base_motion);
    }
    options.loops_at_depth_m = loops_at_depth_m;
    const std::vector<double> depths = dampmatch_site::unsigned_zero_depths(output_depths.value_or(std::vector<double>{}));
    dampmatch_site::check_output_depths(depths, read, "output_depths");
    options.output_depths_m = depths;
    if (loops_at_depth_m) {
        const std::vector<double>& listed = depths.empty() ? read.output_depths_m : depths;
        if (std::find(listed.begin(), listed.end(), *loops_at_depth_m) == listed.end()) {
            options.output_depths_m = listed;
            options.output_depths_m.push_back(*loops_at_depth_m);
        }
    }
    if (at_m && *at_m == 0) at_m = 0.0;  // -0 is the surface, as the records name it
    const std::shared_ptr<const dampmatch_site::Motion> record =
        compared_record(compare_with, at_m, compare_dt_s, compare_units, read);
    if (record) options.compare_with = dampmatch_site::RecordToCompare{record, *at_m, "compare_with", "at"};
    if (magnitude) options.magnitude = *magnitude;
    options.equivalent_linear = {strain_ratio, eql_tolerance, eql_iterations};
    dampmatch_site::check_equivalent_linear_settings(options.equivalent_linear,
                                                     {"strain_ratio", "eql_tolerance", "eql_iterations"});
    options.strain_shape =
        strain_shape == "fitted" ? dampmatch_site::StrainShapeForm::fitted : dampmatch_site::StrainShapeForm::smoothed;
    options.input_warnings = read.warnings;
    if (scale_pga_g) {
        for (std::string& warning : dampmatch_site::scaled_peak_warnings(*scale_pga_g, "scale_pga")) {
            options.input_warnings.push_back(std::move(warning));
        }
    }
    const GivenArguments given{profile, motion, dt_s, method, scale_pga_g, motion_type, motion_depth_m,
                               max_amplification, base_motion, loops_at_depth_m,
                               motion_units, magnitude, options.equivalent_linear, depths, strain_shape,
                               complex_modulus, record ? path_of(compare_with) : std::string(), at_m,
                               compare_dt_s, compare_units, compare_libraries.value_or(std::vector<std::string>{})};
    // The libraries to run through: the comparison's, else the one chosen.
    const std::vector<std::optional<std::string>> chosen =
        comparing ? std::vector<std::optional<std::string>>(compare_libraries->begin(), compare_libraries->end())
                  : std::vector<std::optional<std::string>>{library_choice(library, read)};
    const std::vector<std::string> names =
        comparing ? dampmatch_site::comparison_run_names(*compare_libraries, "compare_libraries")
                  : std::vector<std::string>{""};
    std::vector<dampmatch_site::ComparedLibrary> libraries;
    for (std::size_t i = 0; uses_model && i < chosen.size(); ++i) {
        dampmatch_site::ComparedLibrary one;
        one.name = names[i];
        one.library_path = chosen_library_path(chosen[i]);
        one.library = open_model_library(chosen[i]);
        if (const auto family = dampmatch_masing_runs::masing_family(chosen[i].value_or(""))) {
            one.model_fit = [family](const std::vector<double>& values) {
                return dampmatch_masing_runs::model_fit(*family, values);
            };
            if (const auto warning = dampmatch_masing_runs::missing_viscous_damping(*family, read)) {
                options.input_warnings.push_back(*warning);
            }
        }
        one.record = run_record(given, read, source.source, one.library_path);
        libraries.push_back(std::move(one));
    }
    if (!comparing && uses_model) {
        options.library_path = libraries.front().library_path;
        options.model_fit = libraries.front().model_fit;
    }
    dampmatch::ModelLibrary model = uses_model && !comparing ? libraries.front().library : dampmatch::ModelLibrary{};
    if (record) options.input_warnings.insert(options.input_warnings.end(), record->warnings.begin(), record->warnings.end());
    options.record = !comparing && uses_model ? libraries.front().record
                                             : run_record(given, read, source.source, options.library_path);
    for (const std::string& warning : options.input_warnings) {
        PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2);
    }
    for (const std::string& warning : input.warnings) {
        PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2);
    }
    Result result;
    Comparison comparison;
    run_interruptibly([&] {
        try {
            if (comparing) {
                comparison.runs = dampmatch_site::run_library_comparison(read, shared_input, libraries, options);
            } else if (all) {
                comparison.runs = dampmatch_site::run_all_methods(read, shared_input, model, options);
            } else {
                result.results = dampmatch_site::run_site_analysis(read, shared_input, model, options);
            }
        } catch (const std::invalid_argument& error) {
            throw InputError(std::string("method: ") + error.what());
        }
    });
    return all || comparing ? py::cast(std::move(comparison)) : py::cast(std::move(result));
}

py::array_t<double> column(const std::vector<dampmatch_site::SublayerResult>& rows,
                           double dampmatch_site::SublayerResult::*field) {
    std::vector<double> values;
    for (const dampmatch_site::SublayerResult& row : rows) values.push_back(row.*field);
    return to_array(values);
}

// The profile.csv columns (layer numbered from 1), optional ones where the
// method filled them.
py::dict profile_columns(const Result& result) {
    const std::vector<dampmatch_site::SublayerResult>& rows = result.results.sublayers;
    py::dict columns;
    std::vector<int> layer;
    for (const dampmatch_site::SublayerResult& row : rows) layer.push_back(row.layer_index + 1);
    columns["layer"] = py::array_t<int>(static_cast<py::ssize_t>(layer.size()), layer.data());
    columns["depth_m"] = column(rows, &dampmatch_site::SublayerResult::depth_m);
    columns["thickness_m"] = column(rows, &dampmatch_site::SublayerResult::thickness_m);
    columns["vs_m_s"] = column(rows, &dampmatch_site::SublayerResult::vs_m_s);
    columns["max_strain_percent"] = column(rows, &dampmatch_site::SublayerResult::max_strain_percent);
    columns["max_stress_kpa"] = column(rows, &dampmatch_site::SublayerResult::max_stress_kpa);
    columns["pga_g"] = column(rows, &dampmatch_site::SublayerResult::pga_g);
    columns["max_displacement_m"] = column(rows, &dampmatch_site::SublayerResult::max_displacement_m);
    const std::pair<const char*, std::optional<double> dampmatch_site::SublayerResult::*> optional[] = {
        {"effective_strain_percent", &dampmatch_site::SublayerResult::effective_strain_percent},
        {"g_gmax", &dampmatch_site::SublayerResult::g_gmax},
        {"damping_percent", &dampmatch_site::SublayerResult::damping_percent},
        {"mean_stress_kpa", &dampmatch_site::SublayerResult::mean_stress_kpa},
        {"reference_strain_percent", &dampmatch_site::SublayerResult::reference_strain_percent},
        {"vertical_stress_kpa", &dampmatch_site::SublayerResult::vertical_stress_kpa},
        {"implied_strength_kpa", &dampmatch_site::SublayerResult::implied_strength_kpa},
        {"implied_strength_ratio", &dampmatch_site::SublayerResult::implied_strength_ratio},
        {"strength_kpa", &dampmatch_site::SublayerResult::strength_kpa},
        {"mean_effective_stress_kpa", &dampmatch_site::SublayerResult::mean_effective_stress_kpa},
        {"max_stress_ratio", &dampmatch_site::SublayerResult::max_stress_ratio},
        {"compatible_vs_m_s", &dampmatch_site::SublayerResult::compatible_vs_m_s},
    };
    for (const auto& [name, field] : optional) {
        bool any = false;
        std::vector<double> values;
        for (const dampmatch_site::SublayerResult& row : rows) {
            any = any || (row.*field).has_value();
            values.push_back((row.*field).value_or(std::nan("")));
        }
        if (any) columns[name] = to_array(values);
    }
    return columns;
}

// summary.json's record_comparison, with the histories and spectra of the
// record_*.csv files beside it as arrays; None without a record.
py::object record_comparison(const Result& result) {
    if (!result.results.record_comparison) return py::none();
    const dampmatch_site::RecordComparison& c = *result.results.record_comparison;
    py::dict comparison =
        py::module_::import("json").attr("loads")(dampmatch_site::record_comparison_json(c).dump());
    std::vector<double> time_s;
    for (std::size_t k = 0; k < c.recorded_accel_g.size(); ++k) time_s.push_back(static_cast<double>(k) * c.dt_s);
    comparison["time_s"] = to_array(time_s);
    comparison["recorded_accel_g"] = to_array(c.recorded_accel_g);
    comparison["computed_accel_g"] = to_array(c.computed_accel_g);
    const dampmatch_site::RecordResiduals& r = c.residuals;
    comparison["period_s"] = to_array(r.period_s);
    comparison["recorded_psa_g"] = to_array(r.recorded_psa_g);
    comparison["computed_psa_g"] = to_array(r.computed_psa_g);
    comparison["psa_residual"] = to_array(r.psa_residual);
    comparison["frequency_hz"] = to_array(r.frequency_hz);
    comparison["recorded_fas_g_s"] = to_array(r.recorded_fourier_g_s);
    comparison["computed_fas_g_s"] = to_array(r.computed_fourier_g_s);
    comparison["fourier_residual"] = to_array(r.fourier_residual);
    return std::move(comparison);
}

}  // namespace

void bind_site(py::module_& module) {
    py::class_<Result>(module, "Result",
                       "What one site-response analysis produced. Arrays are copies; save() writes the files the "
                       "dampmatch command writes.")
        .def_property_readonly("method", [](const Result& r) { return r.results.method; })
        .def_property_readonly("time_s", [](const Result& r) { return to_array(dampmatch_site::sample_times_s(r.results.surface)); })
        .def_property_readonly("input_accel_g", [](const Result& r) { return to_array(*r.results.surface.input_accel_g); })
        .def_property_readonly("surface_accel_g", [](const Result& r) { return to_array(r.results.surface.surface_accel_g); })
        .def_property_readonly("surface_velocity_m_s", [](const Result& r) { return to_array(r.results.surface.surface_velocity_m_s); })
        .def_property_readonly("surface_displacement_m", [](const Result& r) { return to_array(r.results.surface.surface_displacement_m); })
        .def_property_readonly("period_s", [](const Result& r) { return to_array(r.results.spectra.period_s); })
        .def_property_readonly("input_psa_g", [](const Result& r) { return to_array(r.results.spectra.input_psa_g); })
        .def_property_readonly("surface_psa_g", [](const Result& r) { return to_array(r.results.spectra.surface_psa_g); })
        .def_property_readonly("amplification", [](const Result& r) {
            const dampmatch_site::Amplification& a = r.results.amplification;
            py::dict columns;
            columns["frequency_hz"] = to_array(a.frequency_hz);
            columns["ratio"] = to_array(a.ratio);
            if (!a.theory.empty()) columns["theory"] = to_array(a.theory);
            return columns;
        }, "Surface over input Fourier amplitude, smoothed, and the theory where the method has one "
           "(amplification.csv): a dict of arrays.")
        .def_property_readonly("profile", &profile_columns,
                               "Per sublayer, top down, the columns of profile.csv: a dict of arrays.")
        .def_property_readonly("base", [](const Result& r) {
            const dampmatch_site::BaseResult& b = r.results.base;
            py::dict base;
            base["depth_m"] = b.depth_m;
            base["vs_m_s"] = b.vs_m_s;
            base["pga_g"] = b.pga_g;
            return base;
        }, "The top of the half-space (profile.csv's last row, 'bedrock'): depth_m, vs_m_s, pga_g.")
        .def_property_readonly("depths", [](const Result& r) {
            py::list depths;
            for (const dampmatch_site::DepthResult& d : r.results.depths) {
                py::dict depth;
                depth["depth_m"] = d.depth_m;
                depth["sublayer_depth_m"] = d.sublayer_depth_m;
                depth["accel_g"] = to_array(d.accel_g);
                depth["velocity_m_s"] = to_array(d.velocity_m_s);
                depth["displacement_m"] = to_array(d.displacement_m);
                depth["strain_percent"] = to_array(d.strain_percent);
                depth["stress_kpa"] = to_array(d.stress_kpa);
                if (!d.outcrop_accel_g.empty()) depth["outcrop_accel_g"] = to_array(d.outcrop_accel_g);
                depth["within_psa_g"] = to_array(d.within_psa_g);
                if (!d.outcrop_psa_g.empty()) depth["outcrop_psa_g"] = to_array(d.outcrop_psa_g);
                depth["path_strain_percent"] = to_array(d.path.strain_percent);
                depth["path_stress_kpa"] = to_array(d.path.stress_kpa);
                depths.append(depth);
            }
            return depths;
        }, "The results at each depth of output_depths (the files in depths/): a list of dicts of arrays.")
        .def_property_readonly("transfer", [](const Result& r) {
            const dampmatch_site::TransferResult& t = r.results.transfer;
            py::dict columns;
            columns["frequency_hz"] = to_array(t.frequency_hz);
            columns["linear_theory"] = to_array(t.linear_theory);
            if (!t.strain_compatible.empty()) columns["strain_compatible"] = to_array(t.strain_compatible);
            columns["fourier_ratio"] = to_array(t.fourier_ratio);
            return columns;
        }, "The columns of transfer.csv: the linear theory, the strain-compatible transfer function of an "
           "equivalent-linear run, and the smoothed Fourier ratio; a dict of arrays.")
        .def_property_readonly("summary", [](const Result& r) {
            return py::module_::import("json").attr("loads")(dampmatch_site::summary_json(r.results));
        }, "summary.json as a dict.")
        .def_property_readonly("record_comparison", &record_comparison,
                               "The motion at compare_with's depth against the record, or None: summary.json's "
                               "record_comparison (goodness_of_fit's overall, criteria, bands and unfiltered scores, "
                               "the residuals' statistics), and as arrays the columns of record_histories.csv "
                               "(time_s, recorded_accel_g, computed_accel_g), of record_spectra.csv (period_s, "
                               "recorded_psa_g, computed_psa_g, psa_residual) and of record_fourier.csv "
                               "(frequency_hz, recorded_fas_g_s, computed_fas_g_s, fourier_residual); the "
                               "residuals are ln(recorded / computed).")
        .def_property_readonly("warnings", [](const Result& r) { return r.results.warnings; })
        .def("save", [](const Result& r, const py::object& directory, bool report, const std::string& psa_axis) {
            const std::string path = py::str(py::module_::import("os").attr("fspath")(directory));
            if (psa_axis != "linear" && psa_axis != "log") {
                throw InputError("psa_axis: '" + psa_axis + "' is neither 'linear' nor 'log'");
            }
            if (report) dampmatch_site::require_gnuplot();
            run_interruptibly([&] {
                dampmatch_site::write_result_set(
                    dampmatch_site::site_result_set({r.results}, report, report, {psa_axis == "log"}), path);
            }, path);
        }, py::arg("directory"), py::arg("report") = false, py::arg("psa_axis") = "linear",
             "Writes the files `dampmatch site` writes (surface.csv, spectra.csv, amplification.csv, transfer.csv, profile.csv, "
             "summary.json) as one set, as the command does: built beside the directory and put in its place "
             "whole, the previous set removed. With report=True also report.html and the pictures (as "
             "`dampmatch site --report`; gnuplot needed), their PSA axis `psa_axis` 'linear' or 'log'. A directory that holds anything but a result set is refused "
             "(ValueError); a non-finite value is a RuntimeError and writes nothing.")
        .def("files", [](const Result& r) {
            // What save() would put on the disk, checked as it checks it,
            // for a batch's worker to send back without writing it first.
            // The tables format their rows from the runs, which must outlive them.
            const std::vector<dampmatch_site::SiteResults> runs{r.results};
            const dampmatch_site::ResultSet set = dampmatch_site::site_result_set(runs, false, false, {false});
            return set_files(set);
        }, "The files save() writes (without report=), path inside the set to bytes, held in memory: "
           "a non-finite value is a RuntimeError, as there.")
        .def("__repr__", [](const Result& r) {
            return "<Result " + r.results.method + ": " + r.results.profile_title + " under " + r.results.motion_name +
                   ", surface PGA " + number_text(r.results.surface_pga_g) + " g>";
        });

    module.def(
        "write_result_set",
        [](const py::object& directory, const std::map<std::string, py::bytes>& files, bool parent_cleaned,
           bool side_by_side) {
            dampmatch_site::ResultSet set;
            for (const auto& [name, bytes] : files) {
                if (name == dampmatch_site::result_set_marker) continue;  // every set gets its own
                dampmatch_site::add_file(set, name, std::string(bytes), "");
            }
            const std::string path = py::str(py::module_::import("os").attr("fspath")(directory));
            // The disk's time is not the interpreter's: a batch writes several sets at once.
            run_interruptibly([&] {
                dampmatch_site::write_result_set(set, path,
                                                 parent_cleaned ? dampmatch_site::StaleTemporaries::removed_by_caller
                                                                : dampmatch_site::StaleTemporaries::removed_here,
                                                 side_by_side ? dampmatch_site::FileWriters::side_by_side
                                                              : dampmatch_site::FileWriters::caller_only);
            }, path);
        },
        py::arg("directory"), py::arg("files"), py::arg("parent_cleaned") = false, py::arg("side_by_side") = true,
        "Puts files (name to bytes) in place at the directory as one result set, as Result.save does. "
        "parent_cleaned: the caller holds the directory's parent and removed what killed writers left there, "
        "so that this writer need not look through it. side_by_side false: the files are written by the "
        "calling thread alone, for a caller that writes many sets at once.");

    module.def("run_site", &run_site, py::arg("profile"), py::arg("motion"), py::arg("dt"), py::arg("method"),
               py::arg("scale_pga"), py::arg("motion_type"), py::arg("library"), py::arg("seed"),
               py::arg("magnitude"), py::arg("distance"), py::arg("loops_at"), py::arg("motion_units"),
               py::arg("strain_ratio"), py::arg("eql_tolerance"), py::arg("eql_iterations"), py::arg("output_depths"),
               py::arg("realization") = py::none(), py::arg("variation_seed") = py::none(),
               py::arg("strain_shape") = "smoothed", py::arg("complex_modulus") = py::none(),
               py::arg("compare_with") = py::none(), py::arg("at") = py::none(), py::arg("compare_dt") = py::none(),
               py::arg("compare_units") = py::none(), py::arg("accept_implausible") = false,
               py::arg("motion_depth") = py::none(), py::arg("max_amplification") = py::none(),
               py::arg("base_motion") = py::none(), py::arg("compare_libraries") = py::none());
}

}  // namespace dampmatch_python
