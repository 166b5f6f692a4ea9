// `dampmatch site --rvt`: a random-vibration run end to end, the point
// source's spectrum given back as a table giving the same run, and options
// that do not go with it refused in one line with exit status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

std::vector<std::vector<double>> csv_rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ',')) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

TEST(SiteRvtCommand, WritesSpectraFasProfileAndSummaryOfAnEquivalentLinearRun) {
    const std::string out = make_temp_directory() + "/rvt";
    const CommandResult run = run_dampmatch({"site", "--rvt", "magnitude=6.5,distance=20", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("equivalent-linear (RVT)"), std::string::npos) << run.out;
    const nlohmann::json summary = nlohmann::json::parse(read_file(out + "/summary.json"));
    EXPECT_EQ(summary["method"], "equivalent-linear");
    EXPECT_EQ(summary["peak_factor"]["method"], "cartwright-longuet-higgins");
    EXPECT_NEAR(summary["motion"]["duration_s"].get<double>(), 6.0, 0.05);  // 1/fc + 0.05 R
    EXPECT_TRUE(summary["equivalent_linear"]["converged"].get<bool>());
    const auto spectra = csv_rows(read_file(out + "/spectra.csv"));
    ASSERT_EQ(spectra.size(), 100u);
    EXPECT_NEAR(spectra[0][1], summary["input_pga_g"].get<double>(), 0.01 * spectra[0][1]);  // PSA at 0.01 s ~ PGA
    // The surface oscillator's rms duration at 2.009233 s over the input's
    // 5.9950259 s: 12.311352 s by Boore and Joyner (1984) in pyRVT
    // v0.8.1-25-g7535412's BooreJoyner1984.
    ASSERT_NEAR(spectra[76][0], 2.009233, 1e-6);
    EXPECT_NEAR(spectra[76][5] / 12.311352, 1.0, 1e-6);
    EXPECT_FALSE(csv_rows(read_file(out + "/fas.csv")).empty());
    EXPECT_EQ(csv_rows(read_file(out + "/profile.csv")).size(), 13u);  // the example's sublayers
}

// The terminal's table is by layer, with the layers' names, as the other
// methods print theirs: each layer's peak is the largest of its sublayers'
// in profile.csv.
TEST(SiteRvtCommand, PrintsTheTableByLayerAsTheOtherMethodsDo) {
    const std::string out = make_temp_directory() + "/rvt";
    const CommandResult run = run_dampmatch({"site", "--rvt", "magnitude=6.5,distance=20", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sublayers = csv_rows(read_file(out + "/profile.csv"));
    const struct {
        const char* name;
        double top_m, bottom_m;
    } layers[] = {{"1 sand", 0, 8}, {"2 clay", 8, 20}, {"3 dense gravel", 20, 30}};
    ASSERT_NE(run.out.find("layer                      depth (m)  peak strain %  peak stress (kPa)\n"),
              std::string::npos)
        << run.out;
    for (const auto& layer : layers) {
        double strain = 0, stress = 0;
        for (const auto& row : sublayers) {
            if (row[0] < layer.top_m || row[0] > layer.bottom_m) continue;
            strain = std::max(strain, row[1]);
            stress = std::max(stress, row[2]);
        }
        const std::size_t at = run.out.find(std::string("\n") + layer.name + " ");
        ASSERT_NE(at, std::string::npos) << layer.name << "\n" << run.out;
        std::istringstream line(run.out.substr(at + 1 + std::string(layer.name).size(), 80));
        double top = 0, bottom = 0, printed_strain = 0, printed_stress = 0;
        std::string dash;
        line >> top >> dash >> bottom >> printed_strain >> printed_stress;
        EXPECT_EQ(top, layer.top_m) << layer.name;
        EXPECT_EQ(bottom, layer.bottom_m) << layer.name;
        EXPECT_NEAR(printed_strain / strain, 1.0, 1e-3) << layer.name;
        EXPECT_NEAR(printed_stress / stress, 1.0, 1e-3) << layer.name;
    }
}

// The input's oscillators ring by the model alone; the surface's ring on
// with the column as well (the site's duration), and the terminal names both.
TEST(SiteRvtCommand, TheDurationChoicesReachTheSpectraAndTheSummary) {
    const std::string out = make_temp_directory() + "/rvt";
    const CommandResult run = run_dampmatch({"site", "--rvt",
                                             "magnitude=6.5,distance=20,duration_model=liu-pezeshk-1999,"
                                             "site_duration=wang-rathje-2018",
                                             "--method", "linear", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("rms durations liu-pezeshk-1999, site duration wang-rathje-2018"), std::string::npos)
        << run.out;
    const nlohmann::json summary = nlohmann::json::parse(read_file(out + "/summary.json"));
    EXPECT_EQ(summary["peak_factor"]["duration_model"], "liu-pezeshk-1999");
    const nlohmann::json& modes = summary["peak_factor"]["site_duration"]["modes"];
    ASSERT_EQ(modes.size(), 3u);
    const CommandResult alone = run_dampmatch({"site", "--rvt", "magnitude=6.5,distance=20,duration_model=liu-pezeshk-1999",
                                               "--method", "linear", "--out", out + "_alone"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto with_site = csv_rows(read_file(out + "/spectra.csv"));
    const auto without = csv_rows(read_file(out + "_alone/spectra.csv"));
    ASSERT_EQ(with_site.size(), without.size());
    const double first_mode_s = 1 / modes[0]["frequency_hz"].get<double>();
    std::size_t nearest = 0;
    for (std::size_t p = 0; p < with_site.size(); ++p)
        if (std::abs(std::log(with_site[p][0] / first_mode_s)) < std::abs(std::log(with_site[nearest][0] / first_mode_s)))
            nearest = p;
    EXPECT_GT(with_site[nearest][5], without[nearest][5]) << "rms duration at " << with_site[nearest][0] << " s";
    EXPECT_LT(with_site[nearest][2], without[nearest][2]) << "surface PSA at " << with_site[nearest][0] << " s";
    EXPECT_EQ(with_site[0][5], without[0][5]);  // at 0.01 s, far from the column's modes
    EXPECT_EQ(with_site[nearest][1], without[nearest][1]);  // the input's PSA
}

TEST(SiteRvtCommand, APointSourcesSpectrumGivenAsATableGivesTheSameRun) {
    const std::string dir = make_temp_directory();
    const CommandResult source = run_dampmatch({"site", "--rvt", "magnitude=6,distance=15", "--method", "linear",
                                                "--out", dir + "/source"});
    ASSERT_EQ(source.status, 0) << source.err;
    const auto fas = csv_rows(read_file(dir + "/source/fas.csv"));
    const double duration = nlohmann::json::parse(read_file(dir + "/source/summary.json"))["motion"]["duration_s"];
    {
        std::ofstream table(dir + "/fas.csv");
        table << "frequency (Hz),amplitude (g s)\n";
        table.precision(17);
        for (const auto& row : fas) table << row[0] << "," << row[1] << "\n";
    }
    const CommandResult from_table = run_dampmatch({"site", "--rvt", "fas=" + dir + "/fas.csv,duration=" +
                                                                    std::to_string(duration), "--method", "linear",
                                                    "--out", dir + "/table"});
    ASSERT_EQ(from_table.status, 0) << from_table.err;
    const auto a = csv_rows(read_file(dir + "/source/spectra.csv"));
    const auto b = csv_rows(read_file(dir + "/table/spectra.csv"));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t p = 0; p < a.size(); ++p) EXPECT_NEAR(b[p][2] / a[p][2], 1.0, 1e-3) << "at " << a[p][0] << " s";
}

// A point source's own RVT spectrum is a target some FAS reproduces: the
// inversion's must, within 2 % from 0.05 to 5 s.
TEST(SiteRvtCommand, ATargetSpectrumIsReproducedByItsCompatibleFas) {
    const std::string dir = make_temp_directory();
    ASSERT_EQ(run_dampmatch({"site", "--rvt", "magnitude=7,distance=30", "--method", "linear", "--out",
                             dir + "/source"}).status, 0);
    const auto spectra = csv_rows(read_file(dir + "/source/spectra.csv"));
    {
        std::ofstream table(dir + "/target.csv");
        table << "period (s),PSA (g)\n";
        table.precision(17);
        for (const auto& row : spectra) table << row[0] << "," << row[1] << "\n";
    }
    const CommandResult run = run_dampmatch(
        {"site", "--rvt", "psa=" + dir + "/target.csv,duration=8,magnitude=7", "--out", dir + "/fit"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("reproduced within"), std::string::npos) << run.out;
    const auto fit = csv_rows(read_file(dir + "/fit/target_fit.csv"));
    ASSERT_EQ(fit.size(), spectra.size());
    for (const auto& row : fit) {
        if (row[0] < 0.0499 || row[0] > 5.001) continue;
        EXPECT_NEAR(row[3], 1.0, 0.02) << "at " << row[0] << " s";
    }
    const nlohmann::json summary = nlohmann::json::parse(read_file(dir + "/fit/summary.json"));
    EXPECT_TRUE(summary.contains("target_spectrum"));
    EXPECT_EQ(summary["equivalent_linear"]["strain_ratio"], 0.6);  // from magnitude=7
}

// The point source's own input PSA from `dir`/source, written as a target
// table with `header` and its PSA times `psa_scale` (at one period, `spike`,
// ten times more when it is at or above 0).
std::string target_table(const std::string& dir, const std::string& name, const std::string& header,
                         double psa_scale, int spike = -1) {
    const auto spectra = csv_rows(read_file(dir + "/source/spectra.csv"));
    const std::string path = dir + "/" + name;
    std::ofstream table(path);
    if (!header.empty()) table << header << "\n";
    table.precision(17);
    for (std::size_t p = 0; p < spectra.size(); ++p)
        table << spectra[p][0] << "," << spectra[p][1] * psa_scale * (static_cast<int>(p) == spike ? 10 : 1) << "\n";
    return path;
}

// A target in gal read as g: the input PGA some 70 g. Refused in one line
// with the unit that makes it plausible, and the previous results kept
// whole; with the header saying gal, it is the same run as in g.
TEST(SiteRvtCommand, ATargetInGalWithoutAHeaderIsRefusedAndWithOneIsTheSameRun) {
    const std::string dir = make_temp_directory();
    ASSERT_EQ(run_dampmatch({"site", "--rvt", "magnitude=6.5,distance=20", "--method", "linear", "--out",
                             dir + "/source"}).status, 0);
    const std::string before = read_file(dir + "/source/summary.json");
    const std::string bare = target_table(dir, "gal.csv", "", 980.665);
    const CommandResult refused =
        run_dampmatch({"site", "--rvt", "psa=" + bare + ",duration=6", "--method", "linear", "--out", dir + "/source"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.err.rfind("dampmatch: " + bare + ": the input PGA is ", 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find(" g, above 3 g (in cm/s2 it is 0.07"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(read_file(dir + "/source/summary.json"), before);

    const std::string in_g = target_table(dir, "g.csv", "", 1);
    const std::string in_gal = target_table(dir, "gal_named.csv", "Period (s),PSA (gal)", 980.665);
    ASSERT_EQ(run_dampmatch({"site", "--rvt", "psa=" + in_g + ",duration=6", "--method", "linear", "--out",
                             dir + "/g"}).status, 0);
    const CommandResult named = run_dampmatch(
        {"site", "--rvt", "psa=" + in_gal + ",duration=6", "--method", "linear", "--out", dir + "/gal"});
    ASSERT_EQ(named.status, 0) << named.err;
    const auto a = csv_rows(read_file(dir + "/g/spectra.csv"));
    const auto b = csv_rows(read_file(dir + "/gal/spectra.csv"));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t p = 0; p < a.size(); ++p) EXPECT_NEAR(b[p][2] / a[p][2], 1.0, 1e-7) << "at " << a[p][0] << " s";
}

// A target no spectrum reproduces (one period at ten times its neighbours):
// the run goes on, and its miss is a warning on standard error and in
// summary.json, the terminal's line saying it was not reproduced.
TEST(SiteRvtCommand, AFitThatMissesItsTargetIsAWarningOnTheTerminalAndInTheSummary) {
    const std::string dir = make_temp_directory();
    ASSERT_EQ(run_dampmatch({"site", "--rvt", "magnitude=6.5,distance=20", "--method", "linear", "--out",
                             dir + "/source"}).status, 0);
    const std::string spike = target_table(dir, "spike.csv", "Period (s),PSA (g)", 1, 50);
    const CommandResult run =
        run_dampmatch({"site", "--rvt", "psa=" + spike + ",duration=6", "--method", "linear", "--out", dir + "/fit"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("NOT reproduced: missed by up to"), std::string::npos) << run.out;
    const std::string says = spike + ": the compatible FAS misses the target PSA by up to ";
    EXPECT_NE(run.err.find("dampmatch: warning: " + says), std::string::npos) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(read_file(dir + "/fit/summary.json"));
    ASSERT_EQ(summary["warnings"].size(), 1u) << summary["warnings"];
    EXPECT_EQ(summary["warnings"][0].get<std::string>().rfind(says, 0), 0u) << summary["warnings"];
    EXPECT_GT(summary["target_spectrum"]["largest_misfit_percent"].get<double>(), 10.0);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class SiteRvtRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SiteRvtRefuses, InOneLineWithStatus2) {
    const std::string dir = make_temp_directory();
    std::vector<std::string> args = {"site", "--out", dir + "/out"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CommandResult run = run_dampmatch(args, dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, SiteRvtRefuses,
    ::testing::Values(
        RefusedCase{"nonlinear", {"--rvt", "magnitude=6.5", "--method", "nonlinear"}, "linear or equivalent-linear"},
        RefusedCase{"unknown_key", {"--rvt", "magnitude=6.5,depth=8"}, "unknown key 'depth'"},
        RefusedCase{"not_a_number", {"--rvt", "distance=far"}, "distance=far is not a finite number"},
        RefusedCase{"magnitude_range", {"--rvt", "magnitude=12"}, "magnitude=12 is outside 3 to 9"},
        RefusedCase{"table_without_duration", {"--rvt", "fas=fas.csv"}, "needs duration=S"},
        RefusedCase{"missing_table", {"--rvt", "fas=missing.csv,duration=10"}, "missing.csv"},
        RefusedCase{"two_tables", {"--rvt", "fas=a.csv,psa=b.csv,duration=5"}, "give one"},
        RefusedCase{"file_name_with_a_comma", {"--rvt", "fas=site 1,2.csv,duration=5"},
                    "a ',' separates the keys, so a file name cannot hold one: rename 'site 1,2.csv'"},
        RefusedCase{"key_given_twice", {"--rvt", "magnitude=6,distance=10,magnitude=7"},
                    "--rvt: magnitude is given twice (magnitude=6 and magnitude=7)"},
        RefusedCase{"with_a_motion", {"--rvt", "magnitude=6.5", "--motion", "a.csv"}, "--rvt replaces --motion"}),
    [](const auto& info) { return std::string(info.param.name); });

// A profile of one layer over rock, with `tables` after it ([rvt], ...).
std::string write_profile(const std::string& dir, const std::string& name, const std::string& tables) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "title = \"clay over rock\"\n"
                           "[[layer]]\nthickness = 12\nunit_weight = 18\nvs = 220\ncurves = \"example\"\n"
                           "[bedrock]\nvs = 900\nunit_weight = 22\ndamping = 1\n"
                        << tables;
    return path;
}

bool same_files(const std::string& a, const std::string& b) {
    for (const char* name : {"spectra.csv", "fas.csv", "profile.csv"}) {
        if (read_file(a + "/" + name).empty() || read_file(a + "/" + name) != read_file(b + "/" + name)) {
            ADD_FAILURE() << name << " differs between " << a << " and " << b;
            return false;
        }
    }
    return true;
}

// The profile's [rvt] is the run --rvt gives with the same keys, file for
// file: numbers as written (an integer, a fraction with no exact binary
// form), the named choices, and a table's file relative to the profile's
// directory, run from another.
TEST(SiteRvtCommand, AProfilesRvtTableGivesTheFilesTheSameRvtOptionGives) {
    const std::string dir = make_temp_directory();
    ASSERT_EQ(run_dampmatch({"site", "--rvt", "magnitude=6,distance=15", "--method", "linear", "--out",
                             dir + "/source"}).status, 0);
    ASSERT_EQ(std::system(("mkdir " + dir + "/site").c_str()), 0);
    {
        std::ofstream table(dir + "/site/input.csv");
        table << "frequency (Hz),amplitude (g s)\n";
        table.precision(17);
        for (const auto& row : csv_rows(read_file(dir + "/source/fas.csv"))) table << row[0] << "," << row[1] << "\n";
    }
    const std::string plain = write_profile(dir + "/site", "plain.toml", "");
    const struct {
        const char* name;
        std::string table;
        std::string option;
        std::vector<std::string> more;  // beside --rvt on the profile without the table
    } cases[] = {
        {"point source", "[rvt]\nmagnitude = 7\ndistance = 30.1\nkappa = 0.03\nstress_drop = 50\n"
                         "duration_model = \"boore-thompson-2015\"\nregion = \"cena\"\n"
                         "site_duration = \"wang-rathje-2018\"\npeak_factor = \"vanmarcke\"\n",
         "magnitude=7,distance=30.1,kappa=0.03,stress_drop=50,duration_model=boore-thompson-2015,region=cena,"
         "site_duration=wang-rathje-2018,peak_factor=vanmarcke", {}},
        {"table", "[rvt]\nfas = \"input.csv\"\nduration = 6.25\n",
         "fas=" + dir + "/site/input.csv,duration=6.25", {}},
        {"at a depth", "[input]\ndepth = 3\n[rvt]\nmagnitude = 6\n", "magnitude=6", {"--motion-depth", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string profile = write_profile(dir + "/site", "rvt.toml", c.table);
        const CommandResult from_profile = run_dampmatch({"site", profile, "--out", dir + "/profile"}, dir);
        ASSERT_EQ(from_profile.status, 0) << from_profile.err;
        EXPECT_NE(from_profile.out.find("equivalent-linear (RVT)"), std::string::npos) << from_profile.out;
        std::vector<std::string> args{"site", plain, "--rvt", c.option, "--out", dir + "/option"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const CommandResult from_option = run_dampmatch(args, dir);
        ASSERT_EQ(from_option.status, 0) << from_option.err;
        EXPECT_TRUE(same_files(dir + "/profile", dir + "/option"));
    }
}

// --rvt goes over the profile's keys one by one: the keys it gives are its
// own, the others the profile's.
TEST(SiteRvtCommand, RvtGoesOverTheProfilesTableKeyByKey) {
    const std::string dir = make_temp_directory();
    const std::string profile = write_profile(
        dir, "rvt.toml", "[rvt]\nmagnitude = 6\ndistance = 15\npeak_factor = \"vanmarcke\"\n");
    const std::string plain = write_profile(dir, "plain.toml", "");
    ASSERT_EQ(run_dampmatch({"site", profile, "--rvt", "magnitude=7,kappa=0.02", "--method", "linear", "--out",
                             dir + "/over"}).status, 0);
    ASSERT_EQ(run_dampmatch({"site", plain, "--rvt", "magnitude=7,distance=15,peak_factor=vanmarcke,kappa=0.02",
                             "--method", "linear", "--out", dir + "/whole"}).status, 0);
    EXPECT_TRUE(same_files(dir + "/over", dir + "/whole"));
    ASSERT_EQ(run_dampmatch({"site", profile, "--method", "linear", "--out", dir + "/own"}).status, 0);
    EXPECT_NE(read_file(dir + "/own/spectra.csv"), read_file(dir + "/over/spectra.csv"));
}

struct ProfileRefusal {
    const char* name;
    const char* tables;
    std::vector<std::string> args;
    const char* says;  // after "dampmatch: "; PROFILE stands for the profile's path
};

class SiteRvtProfileRefuses : public ::testing::TestWithParam<ProfileRefusal> {};

// Every bad [rvt] is one line naming the file, the line, the key and the
// value, whether or not --rvt goes over that key.
TEST_P(SiteRvtProfileRefuses, InOneLineNamingTheFileLineKeyAndValue) {
    const std::string dir = make_temp_directory();
    const std::string profile = write_profile(dir, "p.toml", GetParam().tables);
    std::vector<std::string> args = {"site", profile, "--out", dir + "/out"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CommandResult run = run_dampmatch(args, dir);
    EXPECT_EQ(run.status, 2) << run.err;
    std::string says = GetParam().says;
    if (const std::size_t at = says.find("PROFILE"); at != std::string::npos) says.replace(at, 7, profile);
    EXPECT_NE(run.err.find("dampmatch: " + says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SiteRvtProfileRefuses,
    ::testing::Values(
        ProfileRefusal{"misspelled_key", "[rvt]\nmagnitude = 6\ndistnce = 15\n", {},
                       "PROFILE:13: rvt: unknown key 'distnce' (did you mean 'distance'?)"},
        ProfileRefusal{"out_of_range", "[rvt]\nmagnitude = 12\n", {}, "PROFILE:12: rvt: magnitude=12 is outside 3 to 9"},
        ProfileRefusal{"out_of_range_under_the_option", "[rvt]\nmagnitude = 12\n", {"--rvt", "magnitude=7"},
                       "PROFILE:12: rvt: magnitude=12 is outside 3 to 9"},
        ProfileRefusal{"number_as_text", "[rvt]\ndistance = \"far\"\n", {}, "PROFILE:12: rvt: distance 'far' is not a number"},
        ProfileRefusal{"text_as_number", "[rvt]\nsite_duration = 2018\n", {},
                       "PROFILE:12: rvt: site_duration 2018 is not a text"},
        ProfileRefusal{"unknown_choice", "[rvt]\npeak_factor = \"davenport\"\n", {},
                       "PROFILE:12: rvt: peak_factor=davenport is neither cartwright-longuet-higgins nor vanmarcke"},
        ProfileRefusal{"with_a_study", "[rvt]\nmagnitude = 6\n[variation]\nrealizations = 5\n", {},
                       "PROFILE:13: [variation] is for a motion's history; with [rvt] the profile's runs are RVT runs"},
        ProfileRefusal{"keys_that_do_not_go_together", "[rvt]\nfas = \"f.csv\"\nduration = 5\n",
                       {"--rvt", "distance=20"},
                       "--rvt over PROFILE's [rvt]: distance is the point source's, not a fas table's"},
        ProfileRefusal{"with_a_motion", "[rvt]\nmagnitude = 6\n", {"--motion", "a.csv"},
                       "PROFILE's [rvt] replaces --motion"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
