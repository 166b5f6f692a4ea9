// `dampmatch curves`: loops measured through the library reproduce the curve
// set at its table strains, whatever the file layout and gmax.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

struct CurvesRow {
    double strain_percent;
    int table_row;
    double target_ratio;
    double model_ratio;
    double target_damping;
    double model_damping;
};

std::vector<CurvesRow> parse_curves_csv(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "strain_percent,table_row,target_g_gmax,model_g_gmax,target_damping_percent,model_damping_percent");
    std::vector<CurvesRow> rows;
    while (std::getline(lines, line)) {
        CurvesRow row{};
        char comma = 0;
        std::istringstream fields(line);
        fields >> row.strain_percent >> comma >> row.table_row >> comma >> row.target_ratio >> comma >>
            row.model_ratio >> comma >> row.target_damping >> comma >> row.model_damping;
        EXPECT_TRUE(fields) << line;
        rows.push_back(row);
    }
    return rows;
}

struct CurvesCase {
    const char* name;
    std::vector<std::string> args;
    double secant_relative;  // as the README states it; a gmax other than 1 multiplies and divides once more
};

void PrintTo(const CurvesCase& c, std::ostream* os) { *os << c.name; }

class CurvesAtTableStrains : public testing::TestWithParam<CurvesCase> {};

TEST_P(CurvesAtTableStrains, MatchTargetDampingAndSecantModulus) {
    std::vector<std::string> args = {"curves", "--csv"};
    for (const std::string& arg : GetParam().args) args.push_back(arg);
    const CommandResult result = run_dampmatch(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CurvesRow> rows = parse_curves_csv(result.out);
    int table_rows = 0;
    int between = 0;
    for (const CurvesRow& row : rows) {
        if (row.table_row == 0) {
            ++between;
            continue;
        }
        ++table_rows;
        // The trapezoid rule's error for 400 steps per half cycle, as the README states it.
        EXPECT_NEAR(row.model_damping, row.target_damping, 5.23e-6 * row.target_damping)
            << "row " << row.table_row << " at " << row.strain_percent << " %";
        // Loop tips land exactly on the table strain, where the backbone passes
        // through the table's stress: the secant is the target but for rounding.
        EXPECT_NEAR(row.model_ratio, row.target_ratio, GetParam().secant_relative * row.target_ratio)
            << "row " << row.table_row << " at " << row.strain_percent << " %";
    }
    EXPECT_EQ(table_rows, 15);
    EXPECT_EQ(between, 14 * 3);
}

INSTANTIATE_TEST_SUITE_P(
    CurveSets, CurvesAtTableStrains,
    testing::Values(CurvesCase{"BuiltIn", {}, 1.2e-16},
                    CurvesCase{"RowsFileWithGmax", {fixture("example_rows.csv"), "--gmax", "60000"}, 2.5e-16},
                    CurvesCase{"ValueListFile", {fixture("example_values.txt")}, 1.2e-16}),
    [](const testing::TestParamInfo<CurvesCase>& info) { return std::string(info.param.name); });

TEST(CurvesCommand, FileLayoutsAndBuiltInGiveTheSameTable) {
    const CommandResult builtin = run_dampmatch({"curves", "--csv"});
    const CommandResult rows = run_dampmatch({"curves", "--csv", fixture("example_rows.csv")});
    const CommandResult values = run_dampmatch({"curves", "--csv", fixture("example_values.txt")});
    ASSERT_EQ(builtin.status, 0);
    EXPECT_EQ(rows.out, builtin.out);
    EXPECT_EQ(values.out, builtin.out);
}

TEST(CurvesCommand, SpreadsheetExportsOfTheExampleGiveTheBuiltInTable) {
    const std::vector<std::string> quick = {"--csv", "--between", "0", "--steps", "40"};
    std::vector<std::string> args = {"curves"};
    args.insert(args.end(), quick.begin(), quick.end());
    const CommandResult builtin = run_dampmatch(args);
    ASSERT_EQ(builtin.status, 0);
    for (const char* file : {"spreadsheet_empty_rows.csv", "spreadsheet_empty_rows_semicolon.csv", "crlf_bom.csv",
                             "bom_without_header.csv", "decimal_comma_semicolon.csv", "quoted_fields.csv",
                             "spaced_header.txt", "columns_named_out_of_order.csv"}) {
        std::vector<std::string> file_args = args;
        file_args.push_back(fixture(file));
        const CommandResult result = run_dampmatch(file_args);
        EXPECT_EQ(result.status, 0) << file << ": " << result.err;
        EXPECT_EQ(result.out, builtin.out) << file;
    }
}

TEST(CurvesCommand, TargetsBetweenTableStrainsAreInterpolatedInLogStrain) {
    const CommandResult result = run_dampmatch({"curves", "--csv", "--between", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CurvesRow> rows = parse_curves_csv(result.out);
    ASSERT_EQ(rows.size(), 29u);
    // Halfway in log strain between 0.1 % (G/Gmax 0.6, damping 6.1 %) and 0.2 % (0.45, 8.9 %).
    const CurvesRow& mid = rows[17];
    EXPECT_EQ(mid.table_row, 0);
    EXPECT_NEAR(mid.strain_percent, std::sqrt(0.1 * 0.2), 1e-15);
    EXPECT_NEAR(mid.target_ratio, 0.525, 1e-12);
    EXPECT_NEAR(mid.target_damping, 7.5, 1e-12);
}

}  // namespace
