// Curve sets made from published models: `make-curves` writes one the other
// subcommands read like any file, and `--model` takes the place of a file in
// check, curves and loops, where the model library reproduces the model's
// curves at the table strains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.hpp"
#include "curve_sets/curve_models.hpp"

namespace {

std::vector<std::string> split_csv(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    return fields;
}

const std::vector<std::string> clay = {"--model", "darendeli", "--plasticity-index", "20", "--mean-stress", "50"};
const std::vector<std::string> gravel = {"--model",      "menq", "--uniformity", "10", "--d50", "5",
                                         "--mean-stress", "100", "--cycles",     "20"};

std::vector<std::string> joined(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::vector<double>> csv_rows(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

dampmatch_site::CurveModelParameters darendeli_clay() {
    dampmatch_site::CurveModelParameters model;
    model.plasticity_index_percent = 20;
    return model;
}

TEST(ModelCurves, MeasuredThroughTheLibraryMatchTheModelAtTableStrains) {
    const CommandResult result = run_dampmatch(joined({"curves", "--csv", "--between", "0"}, clay));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::vector<double>> rows = csv_rows(result.out);
    ASSERT_EQ(rows.size(), 15u);
    const dampmatch_site::CurveModelShape shape = curve_model_shape(darendeli_clay(), 50);
    const std::vector<double> strains = dampmatch_site::default_model_strains();
    for (int r = 0; r < 15; ++r) {
        // strain_percent, table_row, target_g_gmax, model_g_gmax, target_damping_percent, model_damping_percent
        const std::vector<double>& row = rows[r];
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[0], strains[r]);
        const double ratio = model_ratio(shape, strains[r]);
        const double damping = model_damping_percent(shape, strains[r]);
        EXPECT_NEAR(row[3], ratio, 1e-3 * ratio) << "row " << r + 1;
        EXPECT_NEAR(row[5], damping, 5e-3 * damping) << "row " << r + 1;
    }
}

TEST(ModelCurves, MadeFileReadsBackAsTheSameCurveSet) {
    for (const std::vector<std::string>& model : {clay, gravel}) {
        const std::string file = make_temp_directory() + "/made.csv";
        const CommandResult made = run_dampmatch(joined({"make-curves", "--out", file}, model));
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(read_file(file), run_dampmatch(joined({"make-curves"}, model)).out);
        EXPECT_EQ(read_file(file).rfind("strain_percent,g_gmax,damping_percent\n", 0), 0u);
        EXPECT_EQ(csv_rows(read_file(file)).size(), 15u);

        const CommandResult checked = run_dampmatch({"check", file});
        EXPECT_EQ(checked.status, 0) << checked.out;
        EXPECT_NE(checked.out.find(": 0 errors"), std::string::npos) << checked.out;
        // Full precision: the file gives the model library the very values the model did.
        EXPECT_EQ(run_dampmatch({"curves", "--csv", file}).out, run_dampmatch(joined({"curves", "--csv"}, model)).out);
    }
}

TEST(ModelCurves, ComeAtTheStrainsGiven) {
    const std::string strains = "0.0002,0.0005,0.001,0.002,0.005,0.01,0.02,0.05,0.1,0.2,0.5,1,2,5,10";
    const CommandResult result = run_dampmatch(joined({"make-curves", "--strains", strains}, gravel));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::vector<double>> rows = csv_rows(result.out);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0][0], 0.0002);
    EXPECT_EQ(rows[14][0], 10.0);
}

TEST(ModelCurves, CheckAndLoopsTakeTheModelInPlaceOfAFile) {
    const CommandResult checked = run_dampmatch(joined({"check"}, clay));
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out.rfind("Darendeli: PI 20 %, OCR 1, σm 50 kPa, 1 Hz, N 10", 0), 0u)
        << checked.out;
    const CommandResult loops = run_dampmatch(joined({"loops", "--amplitudes", "0.01,0.1"}, gravel));
    EXPECT_EQ(loops.status, 0) << loops.err;
}

TEST(ModelCurves, DampingPastTheMonotonicBoundIsAWarningAndTheCurvesStillRun) {
    const std::vector<std::string> plastic = {"--model", "darendeli", "--plasticity-index", "200", "--mean-stress", "5",
                                              "--frequency", "10", "--cycles", "1"};
    const CommandResult checked = run_dampmatch(joined({"check"}, plastic));
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_NE(checked.out.find("warning: row 13: damping"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("past which unload/reload branches are not monotonic"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find(": 0 errors"), std::string::npos) << checked.out;
    EXPECT_EQ(run_dampmatch(joined({"curves", "--between", "0"}, plastic)).status, 0);
}

TEST(ModelCurves, ProfileWithModelLayersRunsAndReportsEachSublayersMeanStress) {
    // Water at 3 m. sand (0-6 m, K0 0.5): σ'm = (18.5 z - 9.81 max(0, z - 3))·2/3;
    // clay (6-14 m, K0 0.8): σ'm = (111 + 17.5 (z - 6) - 9.81 (z - 3))·2.6/3;
    // gravel: 250 kPa as given. Darendeli at PI 0: γr = 0.0352 (σ'm / 101.325)^0.3483 %.
    const std::string out = make_temp_directory();
    const CommandResult result = run_dampmatch({"site", "site_curve_models.toml", "--out", out}, FIXTURE_DIR);
    ASSERT_EQ(result.status, 0) << result.err;

    std::istringstream profile(read_file(out + "/profile.csv"));
    std::string line;
    std::getline(profile, line);
    const std::vector<std::string> header = split_csv(line);
    auto column = [&](const std::string& name) {
        const auto at = std::find(header.begin(), header.end(), name);
        EXPECT_NE(at, header.end()) << name << " in " << line;
        return static_cast<std::size_t>(at - header.begin());
    };
    const std::size_t depth = column("depth_m"), mean = column("mean_stress_kpa"),
                      reference = column("reference_strain_percent");
    int rows = 0;
    while (std::getline(profile, line)) {
        const std::vector<std::string> fields = split_csv(line);
        if (fields[0] == "bedrock") continue;  // the top of the half-space
        const int layer = std::stoi(fields[0]);
        const double z = std::stod(fields[depth]);
        const double expected = layer == 1   ? (18.5 * z - 9.81 * std::max(0.0, z - 3)) * 2 / 3
                                : layer == 2 ? (111 + 17.5 * (z - 6) - 9.81 * (z - 3)) * 2.6 / 3
                                             : 250.0;
        EXPECT_NEAR(std::stod(fields[mean]), expected, 1e-9 * expected) << line;
        if (layer == 1) {
            EXPECT_NEAR(std::stod(fields[reference]), 0.0352 * std::pow(expected / 101.325, 0.3483), 1e-12) << line;
        }
        ++rows;
    }
    EXPECT_GT(rows, 6);

    // The layers' own entries: the curves of their mid-depth.
    const std::string summary = read_file(out + "/summary.json");
    EXPECT_NE(summary.find("\"curves\": \"Darendeli: PI 0 %, OCR 1, σm 37 kPa, 1 Hz, N 10\",\n      \"mean_stress_kpa\": 37.0"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("\"curves\": \"Menq: Cu 10, D50 5 mm, σm 250 kPa, N 10\""), std::string::npos) << summary;
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // the whole of standard error
};

const ErrorCase error_cases[] = {
    {"NoSource", {"make-curves", "--mean-stress", "50"},
     "dampmatch: Exactly 1 option from [--from,--model] is required (see --help)\n"},
    {"ParameterWithLabTable", {"make-curves", "--from", "example_rows.csv", "--ocr", "2"},
     "dampmatch: --ocr: needs --model (darendeli or menq)\n"},
    {"ModelUnknown", {"make-curves", "--model", "seed", "--mean-stress", "50"},
     "dampmatch: --model: 'seed' is not a curve model: darendeli or menq\n"},
    {"PlasticityIndexMissing", {"make-curves", "--model", "darendeli", "--mean-stress", "50"},
     "dampmatch: --plasticity-index: missing; the darendeli model needs it\n"},
    {"PlasticityIndexNegative", {"curves", "--model", "darendeli", "--plasticity-index", "-5", "--mean-stress", "50"},
     "dampmatch: --plasticity-index: -5 is negative\n"},
    {"MeanStressMissing", {"make-curves", "--model", "menq", "--uniformity", "10", "--d50", "5"},
     "dampmatch: --mean-stress: missing; the menq model needs it\n"},
    {"MeanStressZero", {"check", "--model", "darendeli", "--plasticity-index", "5", "--mean-stress", "0"},
     "dampmatch: --mean-stress: 0 is not a positive stress in kPa\n"},
    {"UniformityBelowOne", {"loops", "--amplitudes", "0.1", "--model", "menq", "--uniformity", "0.8", "--d50", "5",
                            "--mean-stress", "50"},
     "dampmatch: --uniformity: 0.8 is below 1 (Cu = D60/D10 is at least 1)\n"},
    {"ParameterOfTheOtherModel", {"make-curves", "--model", "menq", "--uniformity", "10", "--d50", "5",
                                  "--mean-stress", "50", "--plasticity-index", "20"},
     "dampmatch: --plasticity-index: does not apply to the menq model\n"},
    {"ParameterWithoutModel", {"curves", "--mean-stress", "50"}, "dampmatch: --mean-stress: needs --model (darendeli or menq)\n"},
    {"FileAndModel", {"curves", "example_rows.csv", "--model", "darendeli", "--plasticity-index", "20",
                      "--mean-stress", "50"},
     "dampmatch: --model: give a curve set file or --model, not both ('example_rows.csv')\n"},
    {"StrainsNotIncreasing", {"make-curves", "--model", "darendeli", "--plasticity-index", "20", "--mean-stress", "50",
                              "--strains", "1,2,3,4,5,6,7,8,9,10,11,12,13,13,15"},
     "dampmatch: --strains: strain 14, 13, does not increase\n"},
    {"UnwritableOut", {"make-curves", "--model", "darendeli", "--plasticity-index", "20", "--mean-stress", "50",
                       "--out", "no/such/dir/c.csv"},
     "dampmatch: no/such/dir/c.csv: cannot be written: No such file or directory\n"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ModelInputError : public testing::TestWithParam<ErrorCase> {};

TEST_P(ModelInputError, IsOneLineNamingTheOptionAndExitStatusTwo) {
    const ErrorCase& c = GetParam();
    const CommandResult result = run_dampmatch(c.args, FIXTURE_DIR);
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelInputError, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
