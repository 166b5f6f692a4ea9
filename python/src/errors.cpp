// Bad input reaches Python as ValueError with the command's message.
#include <pybind11/pybind11.h>

#include "bindings.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_python {

void bind_errors(pybind11::module_&) {
    pybind11::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const dampmatch_site::InputError& error) {
            PyErr_SetString(PyExc_ValueError, error.what());
        }
    });
}

}  // namespace dampmatch_python
