// `dampmatch drive` gives, line by line, what a host gets from the library
// with one update and one accept per strain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.hpp"
#include "dampmatch/model_host.hpp"

namespace {

std::string expected_drive_output(double gmax, const std::vector<double>& strains) {
    const dampmatch::ModelLibrary library = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    dampmatch::HostLayer layer = dampmatch::create_layer(library, gmax, dampmatch::example_curve_set());
    std::string csv = "strain,stress\n";
    for (double strain : strains) {
        const double stress = dampmatch::trial(library, layer, strain).stress;
        dampmatch::accept(library, layer);
        csv += dampmatch::format_input_value(strain) + "," + dampmatch::format_input_value(stress) + "\n";
    }
    dampmatch::release_layer(library, layer);
    return csv;
}

// Loading, an inner loop, a reversal past the largest strain and back.
const std::vector<double> history = {0,      0.0005, 0.001,   0.0006,  0.0002, 0.0007,
                                     0.0012, -0.0004, -0.0015, -0.0003, 0.0003, 0.002};

TEST(DriveCommand, PrintsTheHostLayersStressForEveryLineBitForBit) {
    const CommandResult result = run_dampmatch({"drive", "--gmax", "60000", "--strains", fixture("history_time_strain.csv")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected_drive_output(60000, history));
}

TEST(DriveCommand, PlainStrainListAndTimeStrainCsvDriveAlike) {
    const CommandResult plain = run_dampmatch({"drive", "--strains", fixture("history_strains.txt")});
    const CommandResult timed = run_dampmatch({"drive", "--strains", fixture("history_time_strain.csv")});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, timed.out);
    EXPECT_EQ(plain.out, expected_drive_output(1, history));
}

}  // namespace
