// `dampmatch drive` gives, line by line, what a host gets from the library
// with one update and one accept per strain, and reads its history in the
// unit it is told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.hpp"
#include "dampmatch/model_host.hpp"

namespace {

struct DrivenPoint {
    double strain;
    double stress;
};

std::vector<DrivenPoint> host_stresses(double gmax, const std::vector<double>& strains) {
    const dampmatch::ModelLibrary library = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    dampmatch::HostLayer layer = dampmatch::create_layer(library, gmax, dampmatch::example_curve_set());
    std::vector<DrivenPoint> points;
    for (double strain : strains) {
        points.push_back({strain, dampmatch::trial(library, layer, strain).stress});
        dampmatch::accept(library, layer);
    }
    dampmatch::release_layer(library, layer);
    return points;
}

// The command's CSV after its header line, read back as doubles.
std::vector<DrivenPoint> parse_output(const std::string& out, const std::string& header) {
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, header);
    std::vector<DrivenPoint> points;
    while (std::getline(lines, line)) {
        char* comma = nullptr;
        const double strain = std::strtod(line.c_str(), &comma);
        EXPECT_EQ(*comma, ',') << line;
        points.push_back({strain, std::strtod(comma + 1, nullptr)});
    }
    return points;
}

void expect_bit_for_bit(const std::vector<DrivenPoint>& got, const std::vector<DrivenPoint>& expected,
                        double strain_scale = 1) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].strain * strain_scale, expected[i].strain) << "line " << i + 2;
        EXPECT_EQ(got[i].stress, expected[i].stress) << "line " << i + 2;
    }
}

// Loading, an inner loop, a reversal past the largest strain and back.
const std::vector<double> history = {0,      0.0005, 0.001,   0.0006,  0.0002, 0.0007,
                                     0.0012, -0.0004, -0.0015, -0.0003, 0.0003, 0.002};

TEST(DriveCommand, PrintsTheHostLayersStressForEveryLineBitForBit) {
    const CommandResult result = run_dampmatch({"drive", "--gmax", "60000", "--strains", fixture("history_time_strain.csv")});
    ASSERT_EQ(result.status, 0) << result.err;
    expect_bit_for_bit(parse_output(result.out, "strain_ratio,stress"), host_stresses(60000, history));
}

TEST(DriveCommand, PlainListTimeStrainAndStrainTimeColumnsDriveAlike) {
    const CommandResult plain = run_dampmatch({"drive", "--strains", fixture("history_strains.txt")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* other : {"history_time_strain.csv", "history_strain_time.csv", "history_bom.txt",
                              "history_empty_rows.csv"}) {
        const CommandResult result = run_dampmatch({"drive", "--strains", fixture(other)});
        EXPECT_EQ(result.status, 0) << other << ": " << result.err;
        EXPECT_EQ(result.out, plain.out) << other;
    }
    expect_bit_for_bit(parse_output(plain.out, "strain_ratio,stress"), host_stresses(1, history));
}

TEST(DriveCommand, PercentHistoryReadAsPercentGivesTheSameStresses) {
    const CommandResult result =
        run_dampmatch({"drive", "--strain-unit", "percent", "--strains", fixture("history_percent.csv")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<DrivenPoint> got = parse_output(result.out, "strain_percent,stress");
    std::vector<double> ratios;
    for (const DrivenPoint& point : got) ratios.push_back(point.strain * 0.01);
    // The command scales each strain by 0.01 exactly as written here.
    expect_bit_for_bit(got, host_stresses(1, ratios), 0.01);
}

}  // namespace
