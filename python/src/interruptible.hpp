#pragma once
// Ctrl-C during a long call. Python's handler only notes the signal; it runs
// when the main thread next runs Python, so a call that holds the main thread
// in C++ would run on to its end. On the main thread the work runs on a
// thread of its own while this one looks at the signals (with the GIL) every
// 50 ms. A KeyboardInterrupt asks the work to stop where it can leave
// everything as it was (common/interruption.hpp), waits for it, and goes on
// saying what was kept: "interrupted: the previous results in DIR are kept",
// as the command says it. Off the main thread no signal arrives, and the work
// runs there, the GIL released.
#include <pybind11/pybind11.h>

#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace dampmatch_python {

bool on_main_thread();

// Around the stop: ask for it, and clear it once the work has ended, so that
// the next call starts without it.
void stop_the_work() noexcept;
void work_stopped() noexcept;

// The stop taken (the work has ended): the pending exception, a
// KeyboardInterrupt given what was kept at `target` (a directory or file,
// or "" for none), raised as py::error_already_set.
[[noreturn]] void raise_interrupted(const std::string& target);

// Runs work() (no Python inside it) and returns what it returns, or rethrows
// what it threw.
template <typename Work>
auto run_interruptibly(Work&& work, const std::string& target = "") -> decltype(work()) {
    using Value = decltype(work());
    if (!on_main_thread()) {
        pybind11::gil_scoped_release released;
        return work();
    }
    std::packaged_task<Value()> task(std::forward<Work>(work));
    std::future<Value> done = task.get_future();
    bool interrupted = false;
    {
        pybind11::gil_scoped_release released;
        std::thread runner(std::move(task));
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            pybind11::gil_scoped_acquire held;
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                break;
            }
        }
        if (interrupted) stop_the_work();
        runner.join();
    }
    // A Ctrl-C that ended the work before it was seen here: a plotting
    // process of the same process group ended by it, the work failing on that.
    if (!interrupted && PyErr_CheckSignals() != 0) interrupted = true;
    if (interrupted) {
        // Ended by the stop, or by what the stop made fail (a plotting
        // process the same Ctrl-C ended): either way the work's own end is
        // not the news. A run that had ended anyway keeps the plain
        // KeyboardInterrupt: its results may be in place.
        const bool stopped = [&] {
            try {
                done.get();
                return false;
            } catch (...) {
                return true;
            }
        }();
        work_stopped();
        if (stopped) raise_interrupted(target);
        throw pybind11::error_already_set();
    }
    return done.get();
}

}  // namespace dampmatch_python
