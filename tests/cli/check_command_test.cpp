// `dampmatch check` on small curve sets that each hold one fault: the message
// names the line, the row and the value, and the exit status tells errors
// from warnings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "command_runner.hpp"

namespace {

struct CheckCase {
    const char* file;  // in the fixture directory; empty for the built-in set
    int status;
    const char* message;  // a line the report must hold
};

const CheckCase check_cases[] = {
    {"", 0, "built-in example: 0 errors, 0 warnings"},
    {"example_rows.csv", 0, "example_rows.csv: 0 errors, 0 warnings"},
    {"example_values.txt", 0, "example_values.txt: 0 errors, 0 warnings"},
    {"strain_not_increasing.csv", 1,
     "strain_not_increasing.csv:6: error: row 5: strain 0.003 % is not above the strain of row 4 (0.003 %)"},
    {"strain_not_positive.csv", 1, "strain_not_positive.csv:2: error: row 1: strain 0 % is not positive"},
    {"ratio_above_one.csv", 1, "ratio_above_one.csv:3: error: row 2: G/Gmax 1.02 is outside (0, 1]"},
    {"ratio_above_one.csv", 1,
     "ratio_above_one.csv:3: warning: row 2: G/Gmax 1.02 is above the G/Gmax of row 1 (1): the soil stiffens "
     "with strain there"},
    {"negative_damping.csv", 1,
     "negative_damping.csv:2: error: row 1: damping -0.5 % is negative: loops would create energy"},
    {"damping_decreasing.csv", 0,
     "damping_decreasing.csv:15: warning: row 14: damping 16 % is below the damping of row 13 (16.4 %)"},
    {"damping_overshoot.csv", 0,
     "damping_overshoot.csv:16: warning: row 15: damping 30 % is at or above 25.5724 %, the bound "
     "4(1 + m^2)/(5 pi) for m = G/Gmax = 0.065 past which unload/reload branches are not monotonic: the stress "
     "will overshoot the loop tip at this amplitude"},
    // 25.57237963623337 % is the bound itself in double precision: "at" counts.
    {"damping_at_bound.csv", 0,
     "damping_at_bound.csv:16: warning: row 15: damping 25.5724 % is at or above 25.5724 %, the bound "
     "4(1 + m^2)/(5 pi) for m = G/Gmax = 0.065 past which unload/reload branches are not monotonic: the stress "
     "will overshoot the loop tip at this amplitude"},
    {"fourteen_rows.csv", 1, "fourteen_rows.csv: error: 14 rows, expected 15 (row 15 missing)"},
    {"forty_six_values.txt", 1, "forty_six_values.txt:46: error: value 46 '25': 46 values, expected 45"},
    {"not_a_number.csv", 1, "not_a_number.csv:8: error: row 7: G/Gmax '0.8l' is not a number"},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << (*c.file ? c.file : "built-in"); }

class CheckReport : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckReport, NamesLineRowAndValueAndExitsByWorstFinding) {
    const CheckCase& c = GetParam();
    std::vector<std::string> args = {"check"};
    if (*c.file) args.push_back(c.file);
    const CommandResult result = run_dampmatch(args, FIXTURE_DIR);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_NE(("\n" + result.out).find("\n" + std::string(c.message) + "\n"), std::string::npos)
        << "report was:\n" << result.out << result.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckReport, testing::ValuesIn(check_cases));

TEST(CheckReport, ValueListNamesTheInputPosition) {
    std::ifstream example(fixture("example_values.txt"));
    std::stringstream text;
    text << example.rdbuf();
    std::string values = text.str();
    const std::size_t at = values.find(" 0.81 ");
    ASSERT_NE(at, std::string::npos);
    values.replace(at, 6, " 0.8l ");
    const std::string dir = make_temp_directory();
    std::ofstream(dir + "/values.txt") << values;
    const CommandResult result = run_dampmatch({"check", "values.txt"}, dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("values.txt:3: error: row 7: G/Gmax (MR7, value 22) '0.8l' is not a number"),
              std::string::npos)
        << result.out;
}

TEST(CheckReport, MissingFileIsAnInputError) {
    const CommandResult result = run_dampmatch({"check", "no_such_file.csv"}, FIXTURE_DIR);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "dampmatch: no_such_file.csv: cannot open the curve set file\n");
}

}  // namespace
