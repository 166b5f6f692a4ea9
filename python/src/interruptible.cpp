#include "interruptible.hpp"

#include "common/interruption.hpp"
#include "result_sets/interruption_note.hpp"

namespace py = pybind11;

namespace dampmatch_python {

bool on_main_thread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

void stop_the_work() noexcept { dampmatch_site::request_stop(); }

void work_stopped() noexcept { dampmatch_site::clear_stop_request(); }

void raise_interrupted(const std::string& target) {
    // A handler of the program's own may have raised something else: that goes on as it is.
    if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
        PyErr_Clear();
        PyErr_SetString(PyExc_KeyboardInterrupt, ("interrupted: " + dampmatch_site::interruption_note(target)).c_str());
    }
    throw py::error_already_set();
}

}  // namespace dampmatch_python
