// Every command that prints its results fails, with one line and exit status
// 2, when standard output cannot take them, as on a full disk (/dev/full):
// a cut table is never a result with exit status 0.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

// A history long enough that writes fail while the command still prints.
std::string long_history() {
    const std::string path = make_temp_directory() + "/history.txt";
    std::ofstream file(path);
    for (int i = 0; i <= 200000; ++i) file << (i % 200 < 100 ? i % 100 : 100 - i % 100) * 1e-5 << '\n';
    return path;
}

TEST(StandardOutput, AFailedWriteIsAnErrorForEveryPrintingCommand) {
    const std::string out = make_temp_directory() + "/results";
    const std::vector<std::vector<std::string>> commands = {
        {"check"},
        {"check", fixture("negative_damping.csv")},  // errors found, and not printed
        {"curves"},
        {"curves", "--csv"},
        {"loops", "--amplitudes", "0.01,0.1"},
        {"loops", "--amplitudes", "0.1", "--csv"},
        {"drive", "--strains", fixture("history_strains.txt")},
        {"drive", "--strains", long_history()},
        {"make-curves", "--model", "darendeli", "--plasticity-index", "20", "--mean-stress", "50"},
        {"site", "--method", "linear", "--out", out},
        {"site", "--method", "all", "--out", out},
        {"--version"},
        {"--help"},
        {"site", "--help"},
    };
    for (const std::vector<std::string>& args : commands) {
        std::string shown;
        for (const std::string& arg : args) shown += " " + arg;
        SCOPED_TRACE(shown);
        const CommandResult result = run_dampmatch(args, "", {{}, "/dev/full"});
        EXPECT_EQ(result.status, 2) << result.err;
        const std::string last_line = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
        EXPECT_EQ(last_line, "dampmatch: cannot write to standard output: No space left on device\n") << result.err;
    }
}

}  // namespace
