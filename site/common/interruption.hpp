#pragma once
// A stop the user asked for (Ctrl-C). The signal handler only sets a flag;
// the run looks at it where it can stop cleanly (between steps, between
// realizations, before a result set is put in place) and unwinds with
// RunInterrupted, so that no half-built set is left and the previous one is
// kept. Nothing sets the flag but a handler the program installs (or the
// Python package, on a KeyboardInterrupt).
#include <stdexcept>

namespace dampmatch_site {

struct RunInterrupted : std::runtime_error {
    RunInterrupted() : std::runtime_error("interrupted") {}
};

// Async-signal-safe: a lock-free atomic store.
void request_stop() noexcept;
bool stop_requested() noexcept;

// After a stop has been taken, for a process that runs on (the Python
// package): the next run starts without it.
void clear_stop_request() noexcept;

// Throws RunInterrupted once a stop is requested.
void stop_if_requested();

}  // namespace dampmatch_site
