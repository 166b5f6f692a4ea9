// `dampmatch site` as a randomized study: from --realizations and from a
// profile's [variation] table, its files, and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(SiteStudyCommand, RealizationsFromTheCommandLineWriteTheStudysFiles) {
    const std::string out = make_temp_directory() + "/study";
    const CommandResult result = run_dampmatch(
        {"site", "--method", "linear", "--realizations", "6", "--variation-seed", "4", "--threads", "3", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("study    6 realizations, seed 4, varied: velocity, curves"), std::string::npos)
        << result.out;
    EXPECT_EQ(line_count(read_file(out + "/realizations.csv")), 7);
    EXPECT_EQ(line_count(read_file(out + "/linear/profile_statistics.csv")), 101);
    const std::string spectra = read_file(out + "/linear/spectra_statistics.csv");
    EXPECT_EQ(spectra.substr(0, spectra.find('\n')),
              "period_s,psa_median_g,psa_log_sd,psa_p16_g,psa_p84_g,ratio_median,ratio_log_sd,ratio_p16,ratio_p84");
    const nlohmann::json study = nlohmann::json::parse(read_file(out + "/study.json"));
    EXPECT_EQ(study["realizations"], 6);
    EXPECT_EQ(study["variation"]["velocity"]["sigma_ln_vs"], 0.31);  // the example's Vs30: usgs-c
    EXPECT_GT(study["methods"]["linear"]["surface_pga_g"]["log_sd"].get<double>(), 0);
    EXPECT_EQ(study["options"]["variation_seed"], 4);
    EXPECT_EQ(study["program"]["name"], "dampmatch");

    // The same seed on one thread: the same bytes.
    const std::string again = make_temp_directory() + "/study";
    ASSERT_EQ(run_dampmatch({"site", "--method", "linear", "--realizations", "6", "--variation-seed", "4",
                             "--threads", "1", "--out", again})
                  .status,
              0);
    EXPECT_EQ(read_file(again + "/realizations.csv"), read_file(out + "/realizations.csv"));
    EXPECT_EQ(read_file(again + "/linear/spectra_statistics.csv"), spectra);
}

TEST(SiteStudyCommand, ProfileVariationTableRunsAStudy) {
    const std::string directory = make_temp_directory();
    const std::string profile = directory + "/site.toml";
    std::ofstream(profile) << "[[layer]]\nthickness = 20\nunit_weight = 19\nvs = 250\ncurves = \"example\"\n"
                              "[bedrock]\nvs = 900\nunit_weight = 22\n"
                              "[variation]\nrealizations = 4\nvelocity = \"usgs-c\"\nlayering = \"poisson\"\n"
                              "rock_depth = [15, 25]\n";
    const CommandResult result =
        run_dampmatch({"site", profile, "--method", "equivalent-linear", "--out", directory + "/out"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("varied: velocity, layering, depth to rock"), std::string::npos) << result.out;
    EXPECT_EQ(line_count(read_file(directory + "/out/realizations.csv")), 5);
}

TEST(SiteStudyCommand, RefusesAStudyItCannotRun) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"site", "--method", "linear", "--variation-seed", "3"}, "--variation-seed: no study to seed"},
        {{"site", "--method", "linear", "--realizations", "0"}, "--realizations"},
        {{"site", "--method", "linear", "--realizations", "2", "--threads", "-1"}, "--threads"},
        {{"site", "--realizations", "2", "--loops-at", "5"}, "--loops-at: a study keeps no stress-strain paths"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out", make_temp_directory() + "/out"});
        const CommandResult result = run_dampmatch(args);
        EXPECT_EQ(result.status, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
