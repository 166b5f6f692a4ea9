// `dampmatch site --compare-with FILE --at DEPTH` as a user runs it: a run
// against a record of its own surface scores 10 and writes its files, and a
// record that cannot be compared is one line, exit status 2 and nothing
// written over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The surface acceleration of a linear run of the built-in example, as a
// record: time and acceleration in cm/s², so that its units are read too.
std::string surface_record(const std::string& dir) {
    const std::string run = dir + "/first";
    const CommandResult result = run_dampmatch({"site", "--method", "linear", "--out", run});
    EXPECT_EQ(result.status, 0) << result.err;
    std::istringstream surface(read_file(run + "/surface.csv"));
    std::string line;
    std::getline(surface, line);
    std::ofstream record(dir + "/surface_record.csv");
    record.precision(17);
    record << "Time (s),Acceleration (cm/s2)\n";
    while (std::getline(surface, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        record << cells[0] << "," << std::stod(cells[2]) * 980.665 << "\n";
    }
    return dir + "/surface_record.csv";
}

TEST(RecordComparisonCommand, ARunAgainstARecordOfItsOwnSurfaceScoresTenAndWritesItsFiles) {
    const std::string dir = make_temp_directory();
    const std::string record = surface_record(dir);
    const std::string out = dir + "/compared";
    const CommandResult result =
        run_dampmatch({"site", "--method", "linear", "--compare-with", record, "--at", "0", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("against the linear run: goodness of fit 10 of 10 (excellent, Anderson 2004)"),
              std::string::npos)
        << result.out;
    const nlohmann::json summary = nlohmann::json::parse(read_file(out + "/summary.json"));
    const nlohmann::json& comparison = summary.at("record_comparison");
    EXPECT_EQ(comparison.at("depth_m"), 0.0);
    EXPECT_NEAR(comparison.at("goodness_of_fit").at("overall").get<double>(), 10.0, 1e-9);
    ASSERT_EQ(comparison.at("goodness_of_fit").at("criteria").size(), 10u);
    for (const nlohmann::json& criterion : comparison.at("goodness_of_fit").at("criteria")) {
        EXPECT_NEAR(criterion.at("score").get<double>(), 10.0, 1e-9) << criterion.at("name");
        EXPECT_FALSE(criterion.at("definition").get<std::string>().empty());
    }
    // The record was written to 17 digits in g and read back in cm/s².
    EXPECT_NEAR(comparison.at("residuals").at("psa").at("mean").get<double>(), 0.0, 1e-9);
    EXPECT_NEAR(comparison.at("residuals").at("fourier").at("standard_deviation").get<double>(), 0.0, 1e-9);
    EXPECT_EQ(summary.at("options").at("at"), 0.0);
    EXPECT_EQ(first_line(read_file(out + "/record_histories.csv")), "time_s,recorded_accel_g,computed_accel_g");
    EXPECT_EQ(first_line(read_file(out + "/record_spectra.csv")), "period_s,recorded_psa_g,computed_psa_g,residual");
    EXPECT_EQ(first_line(read_file(out + "/record_fourier.csv")),
              "frequency_hz,recorded_fas_g_s,computed_fas_g_s,residual");
    EXPECT_EQ(first_line(read_file(out + "/record_scores.csv")),
              "band,low_hz,high_hz,arias_duration,energy_duration,arias_intensity,energy_integral,pga,pgv,pgd,"
              "response_spectra,fourier_spectra,cross_correlation,mean");
}

// Each library of a comparison is held against the record in its own folder.
TEST(RecordComparisonCommand, EachComparedLibrarysRunAgainstTheRecordInItsFolder) {
    const std::string dir = make_temp_directory();
    const std::string record = surface_record(dir);
    const std::string out = dir + "/libraries";
    const CommandResult result = run_dampmatch(
        {"site", "--compare-libraries", "default,mkz", "--compare-with", record, "--at", "0", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string name : {"default", "mkz"}) {
        const std::size_t line = result.out.find("against the " + name + " run: goodness of fit ");
        ASSERT_NE(line, std::string::npos) << result.out;
        const std::string folder = "; in " + out + "/" + name + ": record_histories.csv";
        EXPECT_NE(result.out.substr(line, result.out.find('\n', line) - line).find(folder), std::string::npos)
            << result.out;
        EXPECT_EQ(first_line(read_file(out + "/" + name + "/record_spectra.csv")),
                  "period_s,recorded_psa_g,computed_psa_g,residual");
    }
}

TEST(RecordComparisonCommand, ARecordThatCannotBeComparedIsOneLineAndLeavesTheResultsAsTheyWere) {
    const std::string dir = make_temp_directory();
    const std::string record = surface_record(dir);
    {
        std::ofstream coarse(dir + "/coarse.txt");
        for (int k = 0; k < 1000; ++k) coarse << 0.01 * ((k % 7) - 3) << "\n";
    }
    const std::string out = dir + "/first";  // the record's own run, in place
    const std::string summary = read_file(out + "/summary.json");
    struct Case { std::vector<std::string> args; std::string message; };
    const Case cases[] = {
        {{"--compare-with", record, "--at", "31"},
         "dampmatch: --at: 31 m is not a depth in the profile (0 to 30 m, the base)\n"},
        {{"--compare-with", record},
         "dampmatch: --compare-with " + record + ": give --at DEPTH, the depth (m) it was recorded at (0 at the "
         "surface)\n"},
        {{"--at", "5"}, "dampmatch: --at: the depth of a record; give it --compare-with FILE\n"},
        {{"--compare-with", dir + "/coarse.txt", "--compare-dt", "0.04", "--at", "0"},
         "dampmatch: --compare-with: coarse.txt: a step of 0.04 s has its Nyquist frequency at 12.5 Hz, "
         "below the 20 Hz (0.05 s) the comparison reaches; it cannot be resampled into what it never held\n"},
        {{"--compare-with", dir + "/coarse.txt", "--at", "0"}, ""},  // one column, no step: the reader's own line
        {{"--realizations", "2", "--compare-with", record, "--at", "0"},
         "dampmatch: --compare-with: a study writes statistics, not one history to compare with a record\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"site", "--method", "linear", "--out", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = run_dampmatch(args);
        EXPECT_EQ(result.status, 2) << result.out << result.err;
        if (!c.message.empty()) {
            EXPECT_EQ(result.err, c.message);
        } else {
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        }
        EXPECT_EQ(read_file(out + "/summary.json"), summary) << result.err;
    }
    const CommandResult rvt =
        run_dampmatch({"site", "--rvt", "magnitude=6,distance=20", "--compare-with", record, "--at", "0", "--out", out});
    EXPECT_EQ(rvt.status, 2);
    EXPECT_EQ(rvt.err, "dampmatch: --compare-with: --rvt gives peaks, not a history to compare with a record\n");
}

}  // namespace
