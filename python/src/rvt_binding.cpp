// dampmatch.site.run(..., rvt=...): a random-vibration run (linear or
// equivalent-linear on a Fourier amplitude spectrum) to an RvtResult, whose
// arrays and files come from the record the command writes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/equivalent_linear_settings.hpp"
#include "analysis/output_depths.hpp"
#include "bindings.hpp"
#include "common/number_text.hpp"
#include "interruptible.hpp"
#include "numpy_arrays.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "profile_dict.hpp"
#include "run_arguments.hpp"
#include "reading/input_error.hpp"
#include "result_sets/result_set_writing.hpp"
#include "rvt/rvt_input.hpp"
#include "rvt/rvt_result_set.hpp"
#include "rvt/rvt_site_response.hpp"
#include "tracing/run_record.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

using dampmatch_site::InputError;

struct RvtResult {
    dampmatch_site::RvtSiteResults results;
    dampmatch_site::RvtRunDescription run;
};

// motion_depth over the profile's [input] depth, with its bound, named as
// Python spells them, and checked.
dampmatch_site::BoundedInput rvt_input_place(const dampmatch_site::Profile& profile, std::optional<double> motion_depth_m,
                                             std::optional<double> max_amplification) {
    dampmatch_site::BoundedInput place;
    place.depth_key = "motion_depth";
    place.bound_key = "max_amplification";
    place.depth.depth_m = motion_depth_m ? motion_depth_m : profile.motion_depth_m;
    if (!motion_depth_m && profile.motion_depth_m) place.depth_key = profile.source + ": [input] depth";
    if (max_amplification && !place.depth.depth_m) {
        throw InputError("max_amplification: bounds the spectrum taken down from motion_depth; give the depth it is at");
    }
    if (place.depth.depth_m && *place.depth.depth_m == 0) place.depth.depth_m = 0.0;  // -0 is the surface
    place.depth.max_amplification = max_amplification.value_or(dampmatch_site::default_max_amplification);
    dampmatch_site::check_input_depth(profile, place);
    return place;
}

// The RVT input as a text "KEY=VALUE,...", or as keys and values given apart
// (site.run's dict), whose values are taken whole; and the text the run
// record shows for it.
using RvtGiven = std::variant<std::string, dampmatch_site::RvtItems>;

// The run's input: the profile's [rvt] with the keys given over it.
dampmatch_site::RvtInput rvt_input(const dampmatch_site::Profile& profile, const RvtGiven& rvt) {
    const std::string* text = std::get_if<std::string>(&rvt);
    return dampmatch_site::run_rvt_input(
        profile, text ? dampmatch_site::rvt_items(*text, "rvt") : std::get<dampmatch_site::RvtItems>(rvt), "rvt");
}

std::string rvt_text(const RvtGiven& rvt) {
    if (const std::string* text = std::get_if<std::string>(&rvt)) return *text;
    std::string text;
    for (const auto& [key, value] : std::get<dampmatch_site::RvtItems>(rvt))
        text += (text.empty() ? "" : ",") + key + "=" + value;
    return text;
}

RvtResult run_rvt(const py::object& profile, const RvtGiven& rvt, const std::string& method,
                  const std::string& motion_type, std::optional<double> strain_ratio,
                  std::optional<double> eql_tolerance, std::optional<int> eql_iterations,
                  const std::optional<std::string>& complex_modulus, bool accept_implausible,
                  std::optional<double> motion_depth_m, std::optional<double> max_amplification) {
    if (method != "linear" && method != "equivalent-linear")
        throw InputError("method: '" + method + "' with rvt; rvt runs 'linear' or 'equivalent-linear' only");
    if (motion_type != "outcrop" && motion_type != "within")
        throw InputError("motion_type: '" + motion_type + "' is neither 'outcrop' nor 'within'");
    const dampmatch_site::EquivalentLinearSettings given{strain_ratio, eql_tolerance, eql_iterations};
    dampmatch_site::check_equivalent_linear_settings(given, {"strain_ratio", "eql_tolerance", "eql_iterations"});
    dampmatch_site::Profile read = load_profile(profile, accept_implausible);
    const dampmatch_site::RvtInput input = rvt_input(read, rvt);
    if (complex_modulus) {
        read.complex_modulus = dampmatch_site::complex_modulus_form_option(*complex_modulus, "complex_modulus");
    }
    const dampmatch_site::BoundedInput place = rvt_input_place(read, motion_depth_m, max_amplification);
    for (const std::string& warning : read.warnings) PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2);
    RvtResult result;
    result.run.profile_title = read.title;
    result.run.profile_source = read.source;
    result.run.motion_type =
        motion_type == "within" ? dampmatch_site::MotionType::within : dampmatch_site::MotionType::outcrop;
    auto& options = result.run.record.options;
    result.run.record.program_version = dampmatch_site::program_version();
    if (const std::string text = rvt_text(rvt); !text.empty()) options.push_back({"rvt", text});
    options.push_back({"method", method});
    options.push_back({"motion_type", motion_type});
    if (strain_ratio) options.push_back({"strain_ratio", *strain_ratio});
    if (eql_tolerance) options.push_back({"eql_tolerance", *eql_tolerance});
    if (eql_iterations) options.push_back({"eql_iterations", static_cast<std::uint64_t>(*eql_iterations)});
    if (complex_modulus) options.push_back({"complex_modulus", *complex_modulus});
    if (motion_depth_m) options.push_back({"motion_depth", *motion_depth_m == 0 ? 0.0 : *motion_depth_m});
    if (max_amplification) options.push_back({"max_amplification", *max_amplification});
    run_interruptibly([&] {
        const dampmatch_site::RvtMotion motion = dampmatch_site::rvt_motion(input);
        dampmatch_site::RvtSiteOptions site = dampmatch_site::rvt_site_options(
            read, given, method == "equivalent-linear", dampmatch_site::rvt_magnitude(input), input.peak_factor,
            input.oscillator, input.site_duration);
        site.input_place = place;
        result.results = dampmatch_site::run_rvt_site(read, dampmatch_site::split_into_sublayers(read), motion,
                                                      result.run.motion_type, site);
    });
    // After the table is read, so that a file it cannot read is refused with the reader's message.
    result.run.record.files = dampmatch_site::profile_files(read);
    if (!input.fas_file.empty())
        result.run.record.files.push_back(dampmatch_site::input_file("Fourier amplitude", input.fas_file));
    if (!input.psa_file.empty())
        result.run.record.files.push_back(dampmatch_site::input_file("target spectrum", input.psa_file));
    for (const std::string& warning : result.results.input.warnings) PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 2);
    return result;
}

std::string set_file(const RvtResult& r, const std::string& name) {
    const dampmatch_site::ResultSet set = dampmatch_site::rvt_result_set(r.results, r.run, false);
    for (const dampmatch_site::ResultFile& file : set.files)
        if (file.path == name) return dampmatch_site::file_text(file);
    return {};
}

}  // namespace

void bind_rvt(py::module_& module) {
    py::class_<RvtResult>(module, "RvtResult",
                          "What one random-vibration site-response run produced: peaks from spectra, no time "
                          "series. Arrays are copies; save() writes the files `dampmatch site --rvt` writes.")
        .def_property_readonly("method", [](const RvtResult& r) { return r.results.method; })
        .def_property_readonly("period_s", [](const RvtResult& r) { return to_array(r.results.period_s); })
        .def_property_readonly("input_psa_g", [](const RvtResult& r) { return to_array(r.results.input_psa_g); })
        .def_property_readonly("surface_psa_g", [](const RvtResult& r) { return to_array(r.results.surface_psa_g); })
        .def_property_readonly("frequency_hz", [](const RvtResult& r) { return to_array(r.results.input.frequency_hz); })
        .def_property_readonly("input_fas_g_s", [](const RvtResult& r) { return to_array(r.results.input.fas_g_s); })
        .def_property_readonly("surface_fas_g_s", [](const RvtResult& r) { return to_array(r.results.surface_fas_g_s); })
        .def_property_readonly("input_pga_g", [](const RvtResult& r) { return r.results.input_pga_g; })
        .def_property_readonly("surface_pga_g", [](const RvtResult& r) { return r.results.surface_pga_g; })
        .def_property_readonly("profile", [](const RvtResult& r) {
            py::dict columns;
            std::vector<double> depth, strain, stress, effective, g_gmax, damping;
            for (const dampmatch_site::RvtSublayerResult& s : r.results.sublayers) {
                depth.push_back(s.depth_m);
                strain.push_back(s.max_strain_percent);
                stress.push_back(s.max_stress_kpa);
                effective.push_back(s.effective_strain_percent);
                g_gmax.push_back(s.g_gmax);
                damping.push_back(s.damping_percent);
            }
            columns["depth_m"] = to_array(depth);
            columns["max_strain_percent"] = to_array(strain);
            columns["max_stress_kpa"] = to_array(stress);
            if (r.results.method == "equivalent-linear") {
                columns["effective_strain_percent"] = to_array(effective);
                columns["g_gmax"] = to_array(g_gmax);
                columns["damping_percent"] = to_array(damping);
            }
            return columns;
        }, "Per sublayer, top down, the columns of profile.csv: a dict of arrays.")
        .def_property_readonly("summary", [](const RvtResult& r) {
            return py::module_::import("json").attr("loads")(set_file(r, "summary.json"));
        }, "summary.json as a dict.")
        .def_property_readonly("warnings", [](const RvtResult& r) { return r.results.warnings; })
        .def("save", [](const RvtResult& r, const py::object& directory) {
            const std::string path = py::str(py::module_::import("os").attr("fspath")(directory));
            run_interruptibly(
                [&] { dampmatch_site::write_result_set(dampmatch_site::rvt_result_set(r.results, r.run, false), path); },
                path);
        }, py::arg("directory"),
             "Writes spectra.csv, fas.csv, profile.csv and summary.json (and target_fit.csv) as one set, as the "
             "command does.")
        .def("__repr__", [](const RvtResult& r) {
            return "<RvtResult " + r.results.method + ": " + r.run.profile_title + " under " + r.results.input.name +
                   ", surface PGA " + dampmatch_site::number_text(r.results.surface_pga_g) + " g>";
        });
    module.def(
        "profile_has_rvt",
        [](const py::object& profile, bool accept_implausible) {
            return load_profile(profile, accept_implausible).rvt.has_value();
        },
        py::arg("profile"), py::arg("accept_implausible") = false,
        "Whether the profile has an [rvt] table, which makes its runs RVT runs.");
    module.def("run_rvt_site", &run_rvt, py::arg("profile"), py::arg("rvt"), py::arg("method"),
               py::arg("motion_type"), py::arg("strain_ratio"), py::arg("eql_tolerance"), py::arg("eql_iterations"),
               py::arg("complex_modulus") = py::none(), py::arg("accept_implausible") = false,
               py::arg("motion_depth") = py::none(), py::arg("max_amplification") = py::none());
}

}  // namespace dampmatch_python
