// A randomized study rebuilt from its realizations' results, each run on its
// own (a batch's workers), and written as `dampmatch site --realizations N`
// writes it: the same statistics and files, bit for bit, from the same runs.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "interruptible.hpp"
#include "library_choice.hpp"
#include "plots/gnuplot_process.hpp"
#include "reading/input_error.hpp"
#include "result_sets/result_set_writing.hpp"
#include "run_arguments.hpp"
#include "study/study.hpp"
#include "study/study_files.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

struct Study {
    dampmatch_site::StudyResults results;
    std::optional<std::uint64_t> variation_seed;  // as given
};

template <typename Value>
Value field(const py::dict& run, const char* name, std::size_t index) {
    if (!run.contains(name)) {
        throw dampmatch_site::InputError("realizations[" + std::to_string(index) + "]: '" + name + "' is missing");
    }
    try {
        return run[name].cast<Value>();
    } catch (const py::cast_error&) {
        throw dampmatch_site::InputError("realizations[" + std::to_string(index) + "]." + name +
                                         ": not of the expected kind");
    }
}

// What the statistics read of a run, from the arrays of its result files.
dampmatch_site::SiteResults run_of(const py::dict& run, std::size_t index) {
    dampmatch_site::SiteResults results;
    results.method = field<std::string>(run, "method", index);
    results.spectra.period_s = field<std::vector<double>>(run, "period_s", index);
    results.spectra.surface_psa_g = field<std::vector<double>>(run, "surface_psa_g", index);
    results.spectra.ratio = field<std::vector<double>>(run, "psa_ratio", index);
    results.amplification.frequency_hz = field<std::vector<double>>(run, "frequency_hz", index);
    results.amplification.ratio = field<std::vector<double>>(run, "fourier_ratio", index);
    results.surface_pga_g = field<double>(run, "surface_pga_g", index);
    results.largest_strain_percent = field<double>(run, "largest_strain_percent", index);
    results.largest_strain_depth_m = field<double>(run, "largest_strain_depth_m", index);
    results.site.vs30_m_s = field<double>(run, "vs30_m_s", index);
    results.site.fundamental_frequency_hz = field<double>(run, "fundamental_frequency_hz", index);
    results.warnings = field<std::vector<std::string>>(run, "warnings", index);
    // Whether the run converged, as its summary.json says: the study leaves
    // it out of the statistics, or fails when strict, as the command does.
    results.statistics.equivalent_linear_converged = field<bool>(run, "converged", index);
    const py::dict sublayers = field<py::dict>(run, "sublayers", index);
    const auto column = [&](const char* name) {
        return field<std::vector<double>>(sublayers, name, index);
    };
    const std::vector<double> depth = column("depth_m"), thickness = column("thickness_m"), vs = column("vs_m_s"),
                              strain = column("max_strain_percent"), pga = column("pga_g");
    if (thickness.size() != depth.size() || vs.size() != depth.size() || strain.size() != depth.size() ||
        pga.size() != depth.size()) {
        throw dampmatch_site::InputError("realizations[" + std::to_string(index) +
                                         "].sublayers: columns of different lengths");
    }
    if (results.spectra.surface_psa_g.size() != results.spectra.period_s.size() ||
        results.spectra.ratio.size() != results.spectra.period_s.size() ||
        results.amplification.ratio.size() != results.amplification.frequency_hz.size()) {
        throw dampmatch_site::InputError("realizations[" + std::to_string(index) +
                                         "]: a spectrum and its axis of different lengths");
    }
    for (std::size_t i = 0; i < depth.size(); ++i) {
        dampmatch_site::SublayerResult sublayer;
        sublayer.depth_m = depth[i];
        sublayer.thickness_m = thickness[i];
        sublayer.vs_m_s = vs[i];
        sublayer.max_strain_percent = strain[i];
        sublayer.pga_g = pga[i];
        results.sublayers.push_back(sublayer);
    }
    return results;
}

Study study_of_realizations(const py::iterable& realizations, const py::object& profile,
                            const py::object& motion, std::optional<double> dt_s, const std::string& method,
                            std::optional<double> scale_pga_g, const std::string& motion_type,
                            const std::optional<std::string>& library, std::optional<std::uint64_t> seed,
                            std::optional<double> magnitude, std::optional<double> distance_km,
                            const std::optional<std::string>& motion_units, std::optional<double> strain_ratio,
                            std::optional<double> eql_tolerance, std::optional<int> eql_iterations,
                            std::optional<std::uint64_t> variation_seed) {
    // As the command's study: its realizations leave the [output] depths out.
    dampmatch_site::Profile median = load_profile(profile);
    median.output_depths_m.clear();
    // One realization's arrays at a time: a large study's results are held
    // once, as the study holds them.
    std::vector<std::vector<dampmatch_site::SiteResults>> runs;
    for (const py::handle realization : realizations) {
        const std::size_t r = runs.size();
        if (r == static_cast<std::size_t>(dampmatch_site::max_realizations)) {
            throw dampmatch_site::InputError("realizations: a study takes 1 to " +
                                             std::to_string(dampmatch_site::max_realizations) + " realizations' results");
        }
        if (!py::isinstance<py::dict>(realization)) {
            throw dampmatch_site::InputError("realizations[" + std::to_string(r) + "]: not a dict of arrays");
        }
        runs.push_back({run_of(py::reinterpret_borrow<py::dict>(realization), r)});
        if (runs.back().front().method != method) {
            throw dampmatch_site::InputError("realizations[" + std::to_string(r) + "]: a " + runs.back().front().method +
                                             " run in a study of the " + method + " method");
        }
    }
    dampmatch_site::PointSource source;
    source.seed = seed.value_or(source.seed);
    source.magnitude = magnitude.value_or(source.magnitude);
    source.distance_km = distance_km.value_or(source.distance_km);
    const dampmatch_site::EquivalentLinearSettings equivalent{strain_ratio, eql_tolerance, eql_iterations};
    const std::vector<double> no_depths;
    const std::optional<std::string> no_base_motion;
    const std::string library_path =
        method == "nonlinear" ? chosen_library_path(library_choice(library, median)) : std::string();
    dampmatch_site::RunRecord record =
        run_record({profile, motion, dt_s, method, scale_pga_g, motion_type, std::nullopt, std::nullopt,
                    no_base_motion, std::nullopt, motion_units, magnitude,
                    equivalent, no_depths},
                   median, source, library_path);
    if (runs.empty()) throw dampmatch_site::InputError("realizations: a study takes one realization's results or more");
    const dampmatch_site::StudySettings settings =
        dampmatch_site::study_settings_for(median, static_cast<int>(runs.size()), variation_seed);
    Study study;
    try {
        study.results = dampmatch_site::study_from_runs(median, settings, std::move(runs), std::move(record));
    } catch (const std::invalid_argument& error) {
        throw dampmatch_site::InputError(std::string("realizations: ") + error.what());
    }
    study.variation_seed = variation_seed;
    return study;
}

py::dict spread_dict(const dampmatch_site::Spread& spread) {
    py::dict values;
    values["median"] = spread.median;
    values["log_sd"] = spread.log_sd;
    values["p16"] = spread.p16;
    values["p84"] = spread.p84;
    return values;
}

}  // namespace

void bind_study(py::module_& module) {
    py::class_<Study>(module, "Study",
                      "A randomized study made of its realizations' results: the statistics `dampmatch site "
                      "--realizations N` computes, and save() to write its files.")
        .def_property_readonly("methods", [](const Study& study) {
            py::dict methods;
            for (const dampmatch_site::MethodStatistics& statistics : study.results.statistics) {
                py::dict entry;
                entry["not_converged"] = statistics.not_converged;
                entry["surface_pga_g"] = spread_dict(statistics.surface_pga_g);
                entry["largest_strain_percent"] = spread_dict(statistics.largest_strain_percent);
                methods[py::str(statistics.method)] = entry;
            }
            return methods;
        }, "By method, the realizations whose run did not converge (left out of the statistics) and the spread "
           "(median, log_sd, p16, p84) of the surface PGA and of the largest strain, as study.json gives them.")
        .def_property_readonly("warnings", [](const Study& study) { return study.results.warnings; })
        .def("save", [](const Study& study, const py::object& directory, bool plot,
                        const std::map<std::string, py::bytes>& files) {
            const std::string path = path_of(directory);
            if (plot) dampmatch_site::require_gnuplot();
            // The options the command records after the analysis's own.
            dampmatch_site::StudyResults results = study.results;
            auto& options = results.record.options;
            options.push_back({"out", dampmatch_site::full_path(path)});
            options.push_back({"plot", plot});
            options.push_back({"report", false});
            options.push_back({"psa_axis", std::string("linear")});
            options.push_back({"realizations", static_cast<std::uint64_t>(results.settings.realizations)});
            if (study.variation_seed) options.push_back({"variation_seed", *study.variation_seed});
            dampmatch_site::ResultSet set = dampmatch_site::study_result_set(results, plot);
            for (const auto& [name, bytes] : files) {
                if (name == dampmatch_site::result_set_marker) continue;  // the set has its own
                dampmatch_site::add_file(set, name, std::string(bytes), "");
            }
            run_interruptibly([&] { dampmatch_site::write_result_set(set, path); }, path);
        }, py::arg("directory"), py::arg("plot") = false, py::arg("files") = std::map<std::string, py::bytes>{},
             "Writes the study's files (realizations.csv, realization_layers.csv, study.json, "
             "METHOD/*_statistics.csv, and with plot=True METHOD/spectra.png and profile.png; gnuplot needed) as "
             "one result set, as `dampmatch site --realizations N --out DIRECTORY` does, with `files` (name to "
             "bytes, e.g. a batch's record of the inputs) in the same set.");

    module.def("study_of_realizations", &study_of_realizations, py::arg("realizations"), py::arg("profile"),
               py::arg("motion"), py::arg("dt"), py::arg("method"), py::arg("scale_pga"), py::arg("motion_type"),
               py::arg("library"), py::arg("seed"), py::arg("magnitude"), py::arg("distance"),
               py::arg("motion_units"), py::arg("strain_ratio"), py::arg("eql_tolerance"),
               py::arg("eql_iterations"), py::arg("variation_seed"),
               "The study of a profile whose realization r gave realizations[r] (an iterable of dicts of the "
               "arrays of their result files, taken one at a time), run with the options given as dampmatch.site.run takes them.");
}

}  // namespace dampmatch_python
