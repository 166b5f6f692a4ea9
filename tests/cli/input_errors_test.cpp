// Files and options the command cannot use: one line on standard error naming
// the file, the line and the value, and exit status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // run in the fixture directory
    const char* message;            // the whole of standard error
};

const ErrorCase error_cases[] = {
    {"MissingCurveFile", {"curves", "missing.csv"}, "dampmatch: missing.csv: cannot open the curve set file\n"},
    {"NotANumber", {"curves", "not_a_number.csv"}, "dampmatch: not_a_number.csv:8: row 7: G/Gmax '0.8l' is not a number\n"},
    {"WrongCount", {"loops", "fourteen_rows.csv", "--amplitudes", "0.1"},
     "dampmatch: fourteen_rows.csv: 14 rows, expected 15 (row 15 missing)\n"},
    {"BadHistoryLine", {"drive", "--strains", "history_bad.csv"}, "dampmatch: history_bad.csv:4: '5e-4x' is not a number\n"},
    {"MissingHistory", {"drive", "--strains", "none.csv"}, "dampmatch: none.csv: cannot open the strain history file\n"},
    {"GmaxNotPositive", {"curves", "--gmax", "0"}, "dampmatch: --gmax: 0 is not a positive number\n"},
    {"AmplitudeNotPositive", {"loops", "--amplitudes", "0.1,-1"},
     "dampmatch: --amplitudes: -1 is not a positive strain in percent\n"},
    {"LibraryWithoutEntryPoints", {"curves", "--library", "example_rows.csv"}, nullptr},
    {"UnwritablePlot", {"curves", "--plot", "no/such/dir/c.png"}, "dampmatch: no/such/dir/c.png: cannot write the plot file\n"},
    {"PlotNotPng", {"loops", "--amplitudes", "0.1", "--plot", "loops.pdf"},
     "dampmatch: --plot: loops.pdf: plots are PNG pictures; give a file name ending in .png\n"},
    {"CurveFileIsADirectory", {"check", "."}, "dampmatch: .: is a directory, not a curve set file\n"},
    {"HistoryIsADirectory", {"drive", "--strains", "."}, "dampmatch: .: is a directory, not a strain history file\n"},
    {"EmptyCurveFileName", {"curves", ""}, nullptr},
    {"EmptyHistoryName", {"drive", "--strains", ""}, nullptr},
    {"UnknownStrainUnit", {"drive", "--strains", "history_strains.txt", "--strain-unit", "permille"}, nullptr},
    {"AmplitudesRequired", {"loops"}, nullptr},
    {"UnknownSubcommand", {"frobnicate"}, nullptr},
    {"NoSubcommand", {}, nullptr},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class InputError : public testing::TestWithParam<ErrorCase> {};

TEST_P(InputError, IsOneLineAndExitStatusTwo) {
    const ErrorCase& c = GetParam();
    const CommandResult result = run_dampmatch(c.args, FIXTURE_DIR);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    if (c.message) {
        EXPECT_EQ(result.err, c.message);
    } else {
        EXPECT_EQ(result.err.rfind("dampmatch: ", 0), 0u) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InputError, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Help, EveryCommandExplainsItselfAndExitsZero) {
    for (const char* command : {"", "check", "curves", "loops", "drive", "make-curves"}) {
        std::vector<std::string> args;
        if (*command) args.push_back(command);
        args.push_back("--help");
        const CommandResult result = run_dampmatch(args);
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << command << "\n" << result.out;
    }
    EXPECT_NE(run_dampmatch({"curves", "--help"}).out.find("log strain"), std::string::npos);
}

}  // namespace
