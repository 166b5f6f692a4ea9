// `dampmatch site` run as a user runs it: the built-in example end to end,
// the files it writes, motions from files, bad input with one line and exit
// status 2, and a failing model with exit status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(SiteCommand, BuiltInExampleRunsAndReplacesTheFilesOfAnEarlierRun) {
    const std::string out = make_temp_directory() + "/results/nested";
    std::filesystem::create_directories(out);
    std::ofstream(out + "/surface.csv") << "stale\n";
    const CommandResult result = run_dampmatch({"site", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* row : {"\n1 sand ", "\n2 clay ", "\n3 dense gravel ", "PGA amplification "}) {
        EXPECT_NE(result.out.find(row), std::string::npos) << row << "\n" << result.out;
    }
    const std::string surface = read_file(out + "/surface.csv");
    EXPECT_EQ(first_line(surface), "time_s,input_accel_g,surface_accel_g,surface_velocity_m_s,surface_displacement_m");
    EXPECT_GT(line_count(surface), 1000);
    const std::string spectra = read_file(out + "/spectra.csv");
    EXPECT_EQ(first_line(spectra), "period_s,input_psa_g,surface_psa_g,ratio");
    EXPECT_EQ(line_count(spectra), 101);
    const std::string profile = read_file(out + "/profile.csv");
    EXPECT_EQ(first_line(profile),
              "layer,depth_m,thickness_m,vs_m_s,max_strain_percent,max_stress_kpa,pga_g,max_displacement_m");
    EXPECT_EQ(line_count(profile), 14);  // 13 sublayers
    const std::string summary = read_file(out + "/summary.json");
    for (const char* key : {"\"surface_pga_g\": ", "\"motion_type\": \"outcrop\"", "\"split_steps\": 0",
                            "\"mean_per_step\": ", "\"profile\": \"built-in example\""}) {
        EXPECT_NE(summary.find(key), std::string::npos) << key << "\n" << summary;
    }
}

TEST(SiteCommand, PlotsAreDrawnBesideTheFiles) {
    const std::string out = make_temp_directory();
    const CommandResult result = run_dampmatch({"site", "--plot", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* name : {"surface.png", "spectra.png", "profile.png"}) {
        EXPECT_EQ(read_file(out + "/" + name).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    }
}

TEST(SiteCommand, OneColumnMotionScaledAndWithinARigidBase) {
    const std::string dir = make_temp_directory();
    {
        std::ofstream motion(dir + "/pulse.txt");
        for (int k = 0; k < 400; ++k) motion << (k > 50 && k < 150 ? 0.05 * std::sin(0.0628 * (k - 50) * 5) : 0.0) << "\n";
    }
    const CommandResult result = run_dampmatch(
        {"site", "--motion", "pulse.txt", "--dt", "0.01", "--scale-pga", "0.2", "--motion-type", "within", "--out", "r"},
        dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string summary = read_file(dir + "/r/summary.json");
    EXPECT_NE(summary.find("\"motion_type\": \"within\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"input_pga_g\": 0.2,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"dt_s\": 0.00333"), std::string::npos) << summary;
    EXPECT_EQ(line_count(read_file(dir + "/r/surface.csv")), 401);
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // run in the fixture directory
    const char* message;            // the whole of standard error
};

const ErrorCase error_cases[] = {
    {"ProfileMissing", {"site", "none.toml"}, "dampmatch: none.toml: cannot read the profile file\n"},
    {"ProfileValueNegative", {"site", "site_negative_vs.toml"},
     "dampmatch: site_negative_vs.toml:7: layer 1 (silt): vs -150 is not a positive number\n"},
    {"MotionMissing", {"site", "--motion", "none.at2"}, "dampmatch: none.at2: cannot open the motion file\n"},
    {"MotionStepVaries", {"site", "--motion", "motion_uneven_step.csv"},
     "dampmatch: motion_uneven_step.csv:6: time '0.041' is 0.011 s after the one before; the step so far is 0.01 s\n"},
    {"ScaleNotPositive", {"site", "--scale-pga", "0"}, "dampmatch: --scale-pga: 0 is not a positive acceleration in g\n"},
    {"MotionTypeUnknown", {"site", "--motion-type", "sideways"}, nullptr},
    {"StepWithoutMotionFile", {"site", "--dt", "0.01"}, "dampmatch: --dt: only for a one-column --motion file\n"},
    {"SourceWithMotionFile", {"site", "--motion", "motion_uneven_step.csv", "--seed", "2"},
     "dampmatch: --seed, --magnitude and --distance describe the built-in motion, not motion_uneven_step.csv\n"},
    {"MagnitudeOutOfRange", {"site", "--magnitude", "12"}, "dampmatch: --magnitude: 12 is outside 3 to 9\n"},
    {"DistanceNotPositive", {"site", "--distance", "0"}, "dampmatch: --distance: 0 is not a positive distance in km\n"},
    {"LibraryMissing", {"site", "--library", "none.so"}, nullptr},
    {"OutIsAFile", {"site", "--out", "example_rows.csv"},
     "dampmatch: example_rows.csv: cannot create the results directory (--out)\n"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class SiteInputError : public testing::TestWithParam<ErrorCase> {};

TEST_P(SiteInputError, IsOneLineAndExitStatusTwo) {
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

INSTANTIATE_TEST_SUITE_P(Cases, SiteInputError, testing::ValuesIn(error_cases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(SiteCommand, ModelReturningNanStopsTheAnalysisWithStatusOne) {
    ::setenv("COUNTING_MODEL_NAN_AT", "2000", 1);
    const CommandResult result = run_dampmatch({"site", "--library", COUNTING_MODEL_PATH, "--out", make_temp_directory()});
    ::unsetenv("COUNTING_MODEL_NAN_AT");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.rfind("dampmatch: analysis stopped at t = ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("the model library returned the stress nan kPa"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

}  // namespace
