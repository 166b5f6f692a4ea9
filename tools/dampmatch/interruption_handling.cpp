#include "interruption_handling.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

#include <cstdio>

#include "common/interruption.hpp"
#include "result_sets/interruption_note.hpp"

namespace dampmatch_cli {
namespace {

std::string target;

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The second one goes to the default handler, which ends the process.
    if (dampmatch_site::stop_requested()) return FALSE;
    dampmatch_site::request_stop();
    return TRUE;
}
#else
extern "C" void on_interrupt(int) { dampmatch_site::request_stop(); }
#endif

}  // namespace

void install_interrupt_handler() {
#ifdef _WIN32
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The handler is reset by the first: a second Ctrl-C ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

void note_interruption_target(const std::string& path) { target = path; }

int report_interruption() {
    std::fflush(stdout);
    std::fprintf(stderr, "dampmatch: interrupted: %s\n", dampmatch_site::interruption_note(target).c_str());
    return exit_interrupted;
}

}  // namespace dampmatch_cli
