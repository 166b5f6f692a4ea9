// dampmatch.site.Comparison: every method's run on one profile and
// motion, as `dampmatch site --method all` sets them side by side: each
// run's Result, the comparison's columns, and save() writing the command's
// files.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "interruptible.hpp"
#include "numpy_arrays.hpp"
#include "result_records/method_comparison.hpp"
#include "result_sets/result_set_writing.hpp"
#include "result_sets/run_result_sets.hpp"
#include "set_files.hpp"
#include "site_result.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

using dampmatch_site::SiteResults;

template <class Pick>
py::array_t<double> gathered(const std::vector<double>::size_type count, Pick pick) {
    std::vector<double> values;
    for (std::vector<double>::size_type i = 0; i < count; ++i) values.push_back(pick(i));
    return to_array(values);
}

const SiteResults* linear_run(const Comparison& c) {
    for (const SiteResults& run : c.runs) {
        if (!run.amplification.theory.empty()) return &run;
    }
    return nullptr;
}

// The columns of comparison_spectra.csv.
py::dict spectra_columns(const Comparison& c) {
    py::dict columns;
    columns["period_s"] = to_array(c.runs.front().spectra.period_s);
    columns["input_psa_g"] = to_array(c.runs.front().spectra.input_psa_g);
    for (const SiteResults& run : c.runs) {
        columns[py::str(dampmatch_site::column_stem(dampmatch_site::run_name(run)) + "_psa_g")] = to_array(run.spectra.surface_psa_g);
    }
    return columns;
}

// The columns of comparison_amplification.csv.
py::dict amplification_columns(const Comparison& c) {
    py::dict columns;
    columns["frequency_hz"] = to_array(c.runs.front().amplification.frequency_hz);
    for (const SiteResults& run : c.runs) {
        columns[py::str(dampmatch_site::column_stem(dampmatch_site::run_name(run)) + "_ratio")] = to_array(run.amplification.ratio);
    }
    if (const SiteResults* linear = linear_run(c)) columns["linear_theory"] = to_array(linear->amplification.theory);
    return columns;
}

// The columns of comparison_profile.csv.
py::dict profile_columns(const Comparison& c) {
    const auto& first = dampmatch_site::deepest_run(c.runs).sublayers;
    // NaN below a nonlinear column that ends above the profile's base, where
    // the file's cells are empty.
    const auto value = [](const SiteResults& run, std::size_t m, double dampmatch_site::SublayerResult::*of) {
        return m < run.sublayers.size() ? run.sublayers[m].*of : std::numeric_limits<double>::quiet_NaN();
    };
    py::dict columns;
    columns["depth_m"] = gathered(first.size(), [&](auto m) { return first[m].depth_m; });
    columns["top_m"] = gathered(first.size(), [&](auto m) { return first[m].depth_m - 0.5 * first[m].thickness_m; });
    for (const SiteResults& run : c.runs) {
        columns[py::str(dampmatch_site::column_stem(dampmatch_site::run_name(run)) + "_max_strain_percent")] = gathered(
            first.size(), [&](auto m) { return value(run, m, &dampmatch_site::SublayerResult::max_strain_percent); });
    }
    for (const SiteResults& run : c.runs) {
        columns[py::str(dampmatch_site::column_stem(dampmatch_site::run_name(run)) + "_pga_g")] =
            gathered(first.size(), [&](auto m) { return value(run, m, &dampmatch_site::SublayerResult::pga_g); });
    }
    return columns;
}

}  // namespace

void bind_comparison(py::module_& module) {
    py::class_<Comparison>(module, "Comparison",
                           "The nonlinear, linear and equivalent-linear runs of one profile and motion "
                           "(site.run(method='all')), or the nonlinear runs through each of several model "
                           "libraries (site.run(compare_libraries=[...])): comparison[method] (or [library]) is "
                           "each run's Result; spectra, amplification and profile the comparison's columns; save() "
                           "writes the files `dampmatch site --method all` (or --compare-libraries) writes.")
        .def_property_readonly("methods", [](const Comparison& c) {
            std::vector<std::string> names;
            for (const SiteResults& run : c.runs) names.push_back(run.method);
            return names;
        })
        .def_property_readonly("libraries", [](const Comparison& c) {
            std::vector<std::string> names;
            for (const SiteResults& run : c.runs) {
                if (!run.name.empty()) names.push_back(run.name);
            }
            return names;
        }, "The runs' libraries by name, as their folders are named (compare_libraries=); empty for a "
           "comparison of methods.")
        .def("__getitem__", [](const Comparison& c, const std::string& name) {
            for (const SiteResults& run : c.runs) {
                if (dampmatch_site::run_name(run) == name) return Result{run};
            }
            throw py::key_error(name);
        }, py::arg("name"), "A method's Result, or a library's in a comparison of libraries.")
        .def("__len__", [](const Comparison& c) { return c.runs.size(); })
        .def("__iter__", [](const Comparison& c) {
            py::list names;
            for (const SiteResults& run : c.runs) names.append(dampmatch_site::run_name(run));
            return py::iter(names);
        })
        .def_property_readonly("spectra", &spectra_columns,
                               "period_s, input_psa_g and each method's surface PSA (comparison_spectra.csv): a "
                               "dict of arrays.")
        .def_property_readonly("amplification", &amplification_columns,
                               "frequency_hz, each method's smoothed Fourier ratio and the linear theory "
                               "(comparison_amplification.csv): a dict of arrays.")
        .def_property_readonly("profile", &profile_columns,
                               "depth_m, top_m, each method's largest strain (%) and PGA (g) per sublayer "
                               "(comparison_profile.csv): a dict of arrays.")
        .def_property_readonly("warnings", [](const Comparison& c) {
            std::vector<std::string> all;
            for (const SiteResults& run : c.runs) {
                for (const std::string& warning : run.warnings) {
                    if (std::find(all.begin(), all.end(), warning) == all.end()) all.push_back(warning);
                }
            }
            return all;
        })
        .def("save", [](const Comparison& c, const py::object& directory) {
            const std::string path = py::str(py::module_::import("os").attr("fspath")(directory));
            run_interruptibly([&] { dampmatch_site::write_result_set(dampmatch_site::site_result_set(c.runs, false), path); },
                              path);
        }, py::arg("directory"),
             "Writes what `dampmatch site --method all` (or --compare-libraries) writes: each run's files in a "
             "folder named after its method (or library), and comparison_spectra.csv, "
             "comparison_amplification.csv, comparison_transfer.csv and comparison_profile.csv beside them, as one "
             "set put in place whole.")
        .def("files", [](const Comparison& c) {
            const dampmatch_site::ResultSet set = dampmatch_site::site_result_set(c.runs, false);
            return set_files(set);
        }, "The files save() writes, path inside the set to bytes, held in memory: a non-finite value is a "
           "RuntimeError, as there.")
        .def("__repr__", [](const Comparison& c) {
            return "<Comparison of " + std::to_string(c.runs.size()) +
                   (c.runs.front().name.empty() ? " methods: " : " libraries: ") + c.runs.front().profile_title +
                   " under " + c.runs.front().motion_name + ">";
        });
}

}  // namespace dampmatch_python
