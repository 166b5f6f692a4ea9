// Bad input reaches Python as ValueError with the command's message; an
// analysis that cannot go on as RuntimeError with the command's line.
#include <pybind11/pybind11.h>

#include "bindings.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "output/result_set.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_python {

void bind_errors(pybind11::module_&) {
    pybind11::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const dampmatch_site::InputError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        } catch (const dampmatch_site::AnalysisError& error) {
            PyErr_SetString(PyExc_RuntimeError, (std::string("analysis stopped ") + error.what()).c_str());
        } catch (const dampmatch_site::NonFiniteResult& error) {
            PyErr_SetString(PyExc_RuntimeError, error.what());
        }
    });
}

}  // namespace dampmatch_python
