#include "run_arguments.hpp"

#include <pybind11/stl.h>

#include <cstdint>

#include "common/number_text.hpp"
#include "profile/library_names.hpp"
#include "profile/profile_reading.hpp"
#include "profile_dict.hpp"

namespace py = pybind11;

namespace dampmatch_python {

dampmatch_site::ImplausibleValues implausible_values(bool accept) { return {accept, "accept_implausible=True"}; }

dampmatch_site::Profile load_profile(const py::object& profile, bool accept_implausible) {
    if (profile.is_none()) return dampmatch_site::builtin_profile();
    if (py::isinstance<py::dict>(profile)) {
        return read_profile_dict(profile.cast<py::dict>(), implausible_values(accept_implausible));
    }
    return dampmatch_site::read_profile_file(py::str(py::module_::import("os").attr("fspath")(profile)),
                                             implausible_values(accept_implausible));
}

std::string path_of(const py::object& value) { return py::str(py::module_::import("os").attr("fspath")(value)); }

bool is_path(const py::object& value) { return py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__"); }

dampmatch_site::RunRecord run_record(const GivenArguments& given, const dampmatch_site::Profile& profile,
                                     const dampmatch_site::PointSource& source, const std::string& library) {
    dampmatch_site::RunRecord record;
    record.program_version = dampmatch_site::program_version();
    auto& options = record.options;
    const bool profile_file = !given.profile.is_none() && !py::isinstance<py::dict>(given.profile);
    options.push_back({"profile", given.profile.is_none() ? std::string("built-in example")
                                  : profile_file          ? dampmatch_site::full_path(path_of(given.profile))
                                                          : std::string("dict")});
    const bool motion_file = !given.motion.is_none() && is_path(given.motion);
    if (given.motion.is_none()) {
        options.push_back({"motion", std::string("built-in")});
        options.push_back({"seed", source.seed});
        options.push_back({"magnitude", source.magnitude});
        options.push_back({"distance", source.distance_km});
    } else {
        options.push_back({"motion", motion_file ? dampmatch_site::full_path(path_of(given.motion)) : "array"});
        if (given.dt_s) options.push_back({"dt", *given.dt_s});
        if (given.motion_units) options.push_back({"motion_units", *given.motion_units});
        if (given.magnitude) options.push_back({"magnitude", *given.magnitude});
    }
    if (given.scale_pga_g) options.push_back({"scale_pga", *given.scale_pga_g});
    options.push_back({"motion_type", given.motion_type});
    if (given.motion_depth_m) options.push_back({"motion_depth", *given.motion_depth_m});
    if (given.max_amplification) options.push_back({"max_amplification", *given.max_amplification});
    if (given.base_motion) options.push_back({"base_motion", *given.base_motion});
    options.push_back({"method", given.method});
    const dampmatch_site::EquivalentLinearSettings& equivalent = given.equivalent_linear;
    if (equivalent.strain_ratio) options.push_back({"strain_ratio", *equivalent.strain_ratio});
    if (equivalent.tolerance_percent) options.push_back({"eql_tolerance", *equivalent.tolerance_percent});
    if (equivalent.iterations) options.push_back({"eql_iterations", static_cast<std::uint64_t>(*equivalent.iterations)});
    if (given.method == "frequency-dependent" || given.method == "all") {
        options.push_back({"strain_shape", given.strain_shape});
    }
    if (given.complex_modulus) options.push_back({"complex_modulus", *given.complex_modulus});
    if (given.loops_at_depth_m) options.push_back({"loops_at", *given.loops_at_depth_m});
    if (!given.compare_with.empty()) {
        options.push_back({"compare_with", dampmatch_site::full_path(given.compare_with)});
        if (given.compare_at_m) options.push_back({"at", *given.compare_at_m});
        if (given.compare_dt_s) options.push_back({"compare_dt", *given.compare_dt_s});
        if (given.compare_units) options.push_back({"compare_units", *given.compare_units});
    }
    if (!given.output_depths_m.empty()) {
        std::string depths;
        for (double depth_m : given.output_depths_m) depths += (depths.empty() ? "" : ",") + dampmatch_site::number_text(depth_m);
        options.push_back({"output_depths", depths});
    }
    if (!library.empty()) options.push_back({"library", dampmatch_site::full_path(library)});
    if (!given.compare_libraries.empty()) {
        std::string libraries;
        for (const std::string& name : given.compare_libraries) {
            libraries += (libraries.empty() ? "" : ",") +
                         (dampmatch_site::is_library_name(name) ? name : dampmatch_site::full_path(name));
        }
        options.push_back({"compare_libraries", libraries});
    }

    record.files = dampmatch_site::profile_files(profile);
    if (motion_file) record.files.push_back(dampmatch_site::input_file("motion", path_of(given.motion)));
    if (!given.compare_with.empty()) {
        record.files.push_back(dampmatch_site::input_file("recorded motion", given.compare_with));
    }
    if (!library.empty()) record.files.push_back(dampmatch_site::input_file("model library", library));
    return record;
}


}  // namespace dampmatch_python
