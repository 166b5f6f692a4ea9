// Files as engineers really have them, exported from spreadsheets and lab
// reports: every command ends with the expected exit status and names the
// cause, and none crashes or takes a unit mistake in silence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

struct FileCase {
    const char* name;
    std::vector<std::string> args;  // run in the fixture directory
    int status;
    const char* fragment;  // text that standard output or standard error must hold
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase file_cases[] = {
    // Lines of separators only, as spreadsheets save empty rows, once crashed every reader.
    {"EmptyRowsCheck", {"check", "spreadsheet_empty_rows.csv"}, 0, "spreadsheet_empty_rows.csv: 0 errors, 0 warnings"},
    {"EmptyRowsCurves", {"curves", "spreadsheet_empty_rows.csv", "--between", "0", "--steps", "40"}, 0, "model G/Gmax"},
    {"EmptyRowsLoops", {"loops", "spreadsheet_empty_rows.csv", "--amplitudes", "0.1"}, 0, "secant G/Gmax"},
    {"EmptyRowsDrive", {"drive", "spreadsheet_empty_rows.csv", "--strains", "history_empty_rows.csv"}, 0,
     "0.002,"},
    {"SemicolonEmptyRowsCheck", {"check", "spreadsheet_empty_rows_semicolon.csv"}, 0,
     "spreadsheet_empty_rows_semicolon.csv: 0 errors, 0 warnings"},
};

class RealWorldFile : public testing::TestWithParam<FileCase> {};

TEST_P(RealWorldFile, EndsWithTheExpectedStatusAndNamesTheCause) {
    const FileCase& c = GetParam();
    const CommandResult result = run_dampmatch(c.args, FIXTURE_DIR);
    ASSERT_GE(result.status, 0) << "the command died of a signal\n" << result.err;
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find(c.fragment), std::string::npos) << "output was:\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealWorldFile, testing::ValuesIn(file_cases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
