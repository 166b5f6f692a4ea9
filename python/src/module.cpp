// The extension module behind the dampmatch package: the model through its
// entry points, curve sets, and the site-response analysis, all over the same
// C++ code the dampmatch command runs.
#include <pybind11/pybind11.h>

#include <pybind11/stl.h>

#include "analysis/comparison_run_names.hpp"
#include "bindings.hpp"
#include "library_choice.hpp"
#include "tracing/run_record.hpp"

PYBIND11_MODULE(_dampmatch, module) {
    module.doc() = "dampmatch: the soil model through its entry points, curve sets and site-response analyses";
    module.attr("__version__") = dampmatch_site::program_version();
    dampmatch_python::bind_errors(module);
    dampmatch_python::bind_curve_sets(module);
    dampmatch_python::bind_layers(module);
    dampmatch_python::bind_site(module);
    dampmatch_python::bind_comparison(module);
    dampmatch_python::bind_rvt(module);
    dampmatch_python::bind_study(module);
    dampmatch_python::bind_given_files(module);
    module.def("default_library_path", &dampmatch_python::default_library_path,
               "The model library loaded when library= is not given: the one installed with this package, "
               "else the one of the build tree it was built in.");
    module.def("library_path", [](const std::string& library) { return dampmatch_python::chosen_library_path(library); },
               pybind11::arg("library"),
               "The file a library= choice loads: default, mkz and gqh by name (installed beside this package, else "
               "in the build tree), any other text as the path it is.");
    module.def("comparison_run_names", &dampmatch_site::comparison_run_names, pybind11::arg("libraries"),
               pybind11::arg("key"),
               "The names of the runs of compare_libraries (their folders and columns), in order; ValueError, "
               "naming key, for fewer than two libraries or two of one name.");
}
