// `dampmatch site` run as a user runs it: the built-in example end to end,
// the files it writes, motions from files, bad input with one line and exit
// status 2, and a failing model with exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_runner.hpp"

namespace {

int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(SiteCommand, BuiltInExampleRunsIntoANewNestedDirectory) {
    const std::string out = make_temp_directory() + "/results/nested";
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
              "layer,depth_m,thickness_m,vs_m_s,max_strain_percent,max_stress_kpa,pga_g,max_displacement_m,"
              "vertical_stress_kpa,implied_strength_kpa,implied_strength_ratio,mean_effective_stress_kpa,"
              "max_stress_ratio");
    EXPECT_EQ(line_count(profile), 15);  // 13 sublayers and the top of the half-space
    EXPECT_NE(profile.find("\nbedrock,30,,900,,,"), std::string::npos) << profile;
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
    for (const char* name : {"surface.png", "spectra.png", "profile.png", "amplification.png"}) {
        EXPECT_EQ(read_file(out + "/" + name).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
    }
}

bool is_png(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string head(8, '\0');
    file.read(&head[0], 8);
    return file && head == std::string("\x89PNG\r\n\x1a\n", 8);
}

// Each method in its own directory with the files of a single run, the
// method's own columns where it has them, and the comparisons beside them.
TEST(SiteCommand, AllMethodsWriteTheirDirectoriesAndTheComparisons) {
    const std::string out = make_temp_directory();
    const CommandResult result = run_dampmatch({"site", "--method", "all", "--plot", "--loops-at", "4", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* line : {"method   nonlinear: ", "method   linear: ", "method   equivalent-linear: 13 sublayers, ",
                             "\n1 sand ", "surface PGA nonlinear "}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
    struct Expected {
        const char* method;
        const char* amplification_header;
        const char* profile_header_end;  // before the implied strength's columns
    };
    const Expected expected[] = {
        {"nonlinear", "frequency_hz,ratio", "pga_g,max_displacement_m,vertical_stress_kpa"},
        {"linear", "frequency_hz,ratio,theory", "max_displacement_m,g_gmax,damping_percent,vertical_stress_kpa"},
        {"equivalent-linear", "frequency_hz,ratio",
         "max_displacement_m,effective_strain_percent,g_gmax,damping_percent,vertical_stress_kpa"},
        {"frequency-dependent", "frequency_hz,ratio",
         "max_displacement_m,effective_strain_percent,g_gmax,damping_percent,vertical_stress_kpa"},
    };
    for (const Expected& e : expected) {
        const std::string dir = out + "/" + e.method;
        EXPECT_EQ(first_line(read_file(dir + "/amplification.csv")), e.amplification_header) << e.method;
        const std::string header = first_line(read_file(dir + "/profile.csv"));
        EXPECT_NE(header.find(std::string(e.profile_header_end) + ",implied_strength_kpa,implied_strength_ratio"),
                  std::string::npos)
            << e.method << ": " << header;
        EXPECT_EQ(line_count(read_file(dir + "/spectra.csv")), 101) << e.method;
        EXPECT_NE(read_file(dir + "/summary.json").find(std::string("\"method\": \"") + e.method + "\""),
                  std::string::npos)
            << e.method;
        for (const char* png : {"surface.png", "spectra.png", "profile.png", "amplification.png"}) {
            EXPECT_TRUE(is_png(dir + "/" + png)) << e.method << " " << png;
        }
        EXPECT_EQ(std::filesystem::exists(dir + "/loops.png"), std::string(e.method) == "nonlinear") << e.method;
    }
    const std::string summary = read_file(out + "/equivalent-linear/summary.json");
    for (const char* key : {"\"equivalent_linear\": {", "\"iterations\": ", "\"converged\": true",
                            "\"effective_strain_ratio\": 0.65"}) {
        EXPECT_NE(summary.find(key), std::string::npos) << key << "\n" << summary;
    }
    EXPECT_EQ(first_line(read_file(out + "/comparison_spectra.csv")),
              "period_s,input_psa_g,nonlinear_psa_g,linear_psa_g,equivalent_linear_psa_g,frequency_dependent_psa_g");
    EXPECT_EQ(first_line(read_file(out + "/comparison_amplification.csv")),
              "frequency_hz,nonlinear_ratio,linear_ratio,equivalent_linear_ratio,frequency_dependent_ratio,linear_theory");
    EXPECT_EQ(first_line(read_file(out + "/comparison_profile.csv")),
              "depth_m,top_m,nonlinear_max_strain_percent,linear_max_strain_percent,"
              "equivalent_linear_max_strain_percent,frequency_dependent_max_strain_percent,nonlinear_pga_g,linear_pga_g,"
              "equivalent_linear_pga_g,frequency_dependent_pga_g");
    for (const char* png : {"spectra.png", "amplification.png", "profile.png"}) {
        EXPECT_TRUE(is_png(out + "/" + png)) << png;
    }
}

TEST(SiteCommand, EquivalentLinearTakesTheMagnitudeOfAMotionFile) {
    const std::string dir = make_temp_directory();
    {
        std::ofstream motion(dir + "/pulse.txt");
        for (int k = 0; k < 400; ++k) motion << (k > 50 && k < 150 ? 0.2 * std::sin(0.0628 * (k - 50) * 5) : 0.0) << "\n";
    }
    const CommandResult result = run_dampmatch({"site", "--motion", "pulse.txt", "--dt", "0.01", "--method",
                                                "equivalent-linear", "--magnitude", "7", "--out", "r"},
                                               dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(read_file(dir + "/r/summary.json").find("\"effective_strain_ratio\": 0.6,"), std::string::npos);
    EXPECT_NE(result.out.find("effective strain 0.6 x the largest"), std::string::npos) << result.out;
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

// A curve set's check warning stops nothing: it is said once, before the run,
// and kept in the summary beside what the run itself found.
TEST(SiteCommand, ProfileWarningIsPrintedOnceAndKeptInTheSummary) {
    const std::string dir = make_temp_directory();
    std::ofstream(dir + "/softening.toml")
        << "[[layer]]\nthickness = 5\nunit_weight = 18\nvs = 100\ncurves = { values = ["
           "0.0001, 0.0003, 0.001, 0.003, 0.01, 0.03, 0.1, 0.3, 1, 3, 10, 20, 30, 40, 50, "
           "1, 1, 0.99, 0.97, 0.9, 0.8, 0.6, 0.4, 0.2, 0.1, 0.05, 0.03, 0.02, 0.015, 0.01, "
           "1, 1, 1.2, 1.5, 2, 3, 5, 8, 12, 16, 19, 21, 22, 23, 24] }\n"
           "[bedrock]\nvs = 760\nunit_weight = 22\n";
    const CommandResult result = run_dampmatch({"site", "softening.toml", "--out", "r"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string warning = "row 15: strain x G/Gmax = 0.5 % falls below row 14's 0.6 %";
    const std::size_t first = result.err.find(warning);
    ASSERT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(warning, first + 1), std::string::npos) << result.err;
    EXPECT_NE(read_file(dir + "/r/summary.json").find(warning), std::string::npos);
}

// Values that read but describe no likely site: each warning once, before
// the run, and in the summary; the run goes on.
TEST(SiteCommand, PlausibilityWarningsArePrintedOnceAndKeptInTheSummary) {
    const std::string dir = make_temp_directory();
    std::ofstream(dir + "/odd.toml") << "[[layer]]\nthickness = 10\nunit_weight = 1700\nvs = 200\nk0 = 5\n"
                                        "curves = \"example\"\n[bedrock]\nvs = 150\nunit_weight = 22\n"
                                        "damping = 50\n";
    // A unit weight in kg/m3 is refused, naming the flag that runs it.
    const CommandResult refused =
        run_dampmatch({"site", "odd.toml", "--method", "linear", "--out", "r"}, dir);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "dampmatch: odd.toml:3: layer 1: unit_weight 1700 kN/m3 is heavier than any material "
                           "(soils and rocks weigh 10 to 30 kN/m3) (given in kg/m3? 1700 kg/m3 is 16.7 kN/m3); "
                           "--accept-implausible runs it as given\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/r"));
    const CommandResult result = run_dampmatch(
        {"site", "odd.toml", "--method", "linear", "--scale-pga", "30", "--accept-implausible", "--out", "r"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string summary = read_file(dir + "/r/summary.json");
    EXPECT_NE(summary.find("\"accept_implausible\": true"), std::string::npos) << summary;
    for (const char* warning :
         {"odd.toml:3: warning: layer 1: unit_weight 1700 kN/m3 is heavier than any material",
          "(given in kg/m3? 1700 kg/m3 is 16.7 kN/m3), run as given (--accept-implausible)",
          "odd.toml:5: warning: layer 1: k0 5 is outside 0.2 to 3",
          "odd.toml:8: warning: bedrock: vs 150 m/s is slower than the soil above it (layer 1: vs 200 m/s)",
          "odd.toml:10: warning: bedrock: damping 50 % is above 15 %",
          "--scale-pga 30: a peak of more than 2 g"}) {
        const std::size_t first = result.err.find(warning);
        ASSERT_NE(first, std::string::npos) << warning << "\n" << result.err;
        EXPECT_EQ(result.err.find(warning, first + 1), std::string::npos) << warning << "\n" << result.err;
        EXPECT_NE(summary.find(warning), std::string::npos) << warning << "\n" << summary;
    }
    EXPECT_EQ(line_count(result.err), 5) << result.err;
}

// The site's two frequencies, each under one name wherever it is shown: f0
// the first peak of the linear transfer function, Vs/4H the quarter-wavelength
// frequency; the terminal, summary.json, the report's table and transfer.png
// (drawn into the report) give each the same number. The built-in example,
// 30 m at a travel-time average of 257.1 m/s: Vs/4H = 2.143 Hz.
TEST(SiteCommand, F0AndVs4HCarryOneNumberEachInEveryPlace) {
    const std::string out = make_temp_directory() + "/r";
    const CommandResult result = run_dampmatch({"site", "--method", "linear", "--report", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json site = nlohmann::json::parse(read_file(out + "/summary.json"))["site"];
    const double f0 = site["fundamental_frequency_hz"].get<double>();
    const double quarter = site["quarter_wavelength_frequency_hz"].get<double>();
    EXPECT_NEAR(quarter, 30.0 / (8 / 180.0 + 12 / 240.0 + 10 / 450.0) / 120.0, 1e-12);
    EXPECT_GT(f0, quarter);  // a softer top layer raises the first peak above the average's
    char f0_text[32], quarter_text[32];
    std::snprintf(f0_text, sizeof f0_text, "%.4g", f0);
    std::snprintf(quarter_text, sizeof quarter_text, "%.4g", quarter);
    const std::string report = read_file(out + "/report.html");
    const std::string places[][2] = {
        {result.out, std::string("f0 ") + f0_text + " Hz (first peak of the linear transfer function"},
        {result.out, std::string("Vs/4H ") + quarter_text + " Hz"},
        {report, std::string("<th>V̄<sub>s</sub>/4H (Hz)</th><th>f<sub>0</sub>, first peak of the linear transfer "
                             "function (Hz)</th>")},
        {report, std::string("<td>") + quarter_text + "</td><td>" + f0_text + "</td>"},
        {report, std::string("f0 ") + f0_text + " Hz"},       // the label in transfer.png
        {report, std::string("Vs/4H ") + quarter_text + " Hz"},
    };
    for (const auto& [text, expected] : places) EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_EQ(report.find("f<sub>0</sub> = "), std::string::npos);
}

// SHA-256 as coreutils computes it, apart from the program's own digests.
std::string sha256sum(const std::string& path) {
    const CommandResult result = run_program("/usr/bin/sha256sum", {path});
    return result.status == 0 ? result.out.substr(0, 64) : "(sha256sum failed)";
}

// A result can be traced back: the program's version, every option resolved
// to what the run used, and every file it read with its full path and digest.
TEST(SiteCommand, SummaryRecordsTheVersionTheOptionsAndEveryFileReadWithItsDigest) {
    const std::string dir = make_temp_directory();
    std::ofstream(dir + "/clay.csv") << read_file(fixture("example_rows.csv"));
    std::ofstream(dir + "/profile.toml") << "[[layer]]\nname = \"clay\"\nthickness = 10\nunit_weight = 18\nvs = 200\n"
                                            "curves = { file = \"clay.csv\" }\n[bedrock]\nvs = 760\nunit_weight = 22\n";
    {
        std::ofstream motion(dir + "/pulse.txt");
        for (int k = 0; k < 400; ++k) motion << 0.01 * k << " " << (k > 50 && k < 150 ? 0.05 * std::sin(0.314 * (k - 50)) : 0.0) << "\n";
    }
    const CommandResult result = run_dampmatch(
        {"site", "profile.toml", "--motion", "pulse.txt", "--scale-pga", "0.1", "--out", "r"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json summary = nlohmann::json::parse(read_file(dir + "/r/summary.json"));

    const std::string version = run_dampmatch({"--version"}).out;
    EXPECT_EQ(version.rfind("dampmatch " + summary["program"]["version"].get<std::string>() + "\n", 0), 0u) << version;
    const nlohmann::json& options = summary["options"];
    EXPECT_EQ(options["profile"], dir + "/profile.toml");
    EXPECT_EQ(options["motion"], dir + "/pulse.txt");
    EXPECT_EQ(options["scale_pga"], 0.1);
    EXPECT_EQ(options["motion_type"], "outcrop");
    EXPECT_EQ(options["method"], "nonlinear");
    EXPECT_EQ(options["out"], dir + "/r");
    EXPECT_EQ(options["plot"], false);
    const std::string library = options["library"].get<std::string>();
    EXPECT_EQ(library.front(), '/') << library;

    const std::pair<std::string, std::string> expected[] = {{"profile", dir + "/profile.toml"},
                                                            {"curves of layer 1 (clay)", dir + "/clay.csv"},
                                                            {"motion", dir + "/pulse.txt"},
                                                            {"model library", library}};
    ASSERT_EQ(summary["files"].size(), std::size(expected)) << summary["files"].dump();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const nlohmann::json& file = summary["files"][i];
        EXPECT_EQ(file["role"], expected[i].first);
        EXPECT_EQ(file["path"], expected[i].second);
        EXPECT_EQ(file["sha256"], sha256sum(expected[i].second)) << expected[i].second;
    }
}

// --loops-at without --plot writes its path and says where; --output-depths
// writes every depth's histories, spectra and path.
// The names in a comma-separated list, each without its "(...)" note.
std::vector<std::string> listed_names(const std::string& list) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t comma = list.find(", ", at);
        std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        names.push_back(name.substr(0, name.find(" (")));
        at = comma == std::string::npos ? list.size() : comma + 2;
    }
    return names;
}

// Every file the run's "results in", "comparisons in", "depths" and "report
// in" lines name, as paths inside `out`; "<method>" and STEM expanded.
std::vector<std::string> files_the_run_names(const std::string& printed, const std::string& out,
                                             const std::vector<std::string>& methods) {
    std::vector<std::string> named;
    std::size_t at = 0;
    while (at < printed.size()) {
        std::size_t end = printed.find('\n', at);
        if (end == std::string::npos) end = printed.size();
        const std::string line = printed.substr(at, end - at);
        at = end + 1;
        std::string folder, list;
        std::vector<std::string> stems{""};
        for (const char* lead : {"results in ", "comparisons in ", "report in "}) {
            if (line.rfind(lead, 0) != 0) continue;
            const std::string rest = line.substr(std::string(lead).size());
            if (std::string(lead) == "report in ") {
                named.push_back(rest.substr(out.size() + 1));
                continue;
            }
            const std::size_t colon = rest.find(": ");
            folder = rest.substr(0, colon);
            list = rest.substr(colon + 2);
        }
        if (line.rfind("depths   ", 0) == 0) {
            const std::size_t in = line.find(" in ");
            stems = listed_names(line.substr(9, in - 9));
            const std::size_t colon = line.find(": ", in);
            folder = line.substr(in + 4, colon - in - 4);
            list = line.substr(colon + 2);
        }
        if (folder.empty()) continue;
        // "(and loops.png of the nonlinear run)" after the list names one file of one method.
        for (std::size_t and_at = list.find(" (and "); and_at != std::string::npos; and_at = list.find(" (and ")) {
            const std::size_t of = list.find(" of the ", and_at), run = list.find(" run)", of);
            named.push_back(list.substr(of + 8, run - of - 8) + "/" + list.substr(and_at + 6, of - and_at - 6));
            list.erase(and_at, run + 5 - and_at);
        }
        std::string inside = folder.substr(std::min(folder.size(), out.size() + 1));
        const std::size_t method_at = inside.find("<method>");
        for (const std::string& method : method_at == std::string::npos ? std::vector<std::string>{""} : methods) {
            std::string path = inside;
            if (method_at != std::string::npos) path.replace(method_at, 8, method);
            for (const std::string& stem : stems) {
                for (std::string name : listed_names(list)) {
                    if (name.rfind("STEM", 0) == 0) name = stem + name.substr(4);
                    named.push_back(path.empty() ? name : path + "/" + name);
                }
            }
        }
    }
    std::sort(named.begin(), named.end());
    return named;
}

std::vector<std::string> files_in(const std::string& out) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        const std::string path = std::filesystem::relative(entry.path(), out).generic_string();
        if (entry.is_regular_file() && path != ".dampmatch-results") files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What the command says it wrote is what is in the directory, file for file.
TEST(SiteCommand, NamesEveryFileItWroteAndNoOther) {
    const std::vector<std::string> all = {"equivalent-linear", "frequency-dependent", "linear", "nonlinear"};
    const std::vector<std::vector<std::string>> runs = {
        {"site"},
        {"site", "--plot", "--report", "--output-depths", "0,12.5", "--loops-at", "4"},
        {"site", "--method", "all", "--plot", "--loops-at", "4", "--output-depths", "0"},
        {"site", "--method", "all", "--report"},
        {"site", "--rvt", "magnitude=6.5,distance=20", "--method", "linear", "--report"},
    };
    for (std::vector<std::string> args : runs) {
        const std::string out = make_temp_directory() + "/results";
        args.insert(args.end(), {"--out", out});
        const CommandResult result = run_dampmatch(args);
        ASSERT_EQ(result.status, 0) << result.err;
        const bool several = std::find(args.begin(), args.end(), "all") != args.end();
        EXPECT_EQ(files_the_run_names(result.out, out, several ? all : std::vector<std::string>{}), files_in(out))
            << result.out;
    }
}

// An RVT run and a randomized study write their report too, and say where.
TEST(SiteCommand, RvtRunsAndStudiesWriteAReport) {
    const struct {
        std::vector<std::string> args;
        int pictures;  // the layers' curves, then the run's own
    } runs[] = {
        {{"site", "--rvt", "magnitude=6.5,distance=20", "--report"}, 4},
        {{"site", "--realizations", "3", "--method", "linear", "--report"}, 3},
    };
    for (const auto& [given, pictures] : runs) {
        std::vector<std::string> args = given;
        const std::string out = make_temp_directory() + "/results";
        args.insert(args.end(), {"--out", out});
        const CommandResult result = run_dampmatch(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("report in " + out + "/report.html\n"), std::string::npos) << result.out;
        const std::string page = read_file(out + "/report.html");
        EXPECT_NE(page.find("<h2>Summary</h2>"), std::string::npos) << args[1];
        int drawn = 0;
        for (std::size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) ++drawn;
        EXPECT_EQ(drawn, pictures) << args[1];
    }
}

TEST(SiteCommand, OutputDepthsAndLoopsAtWriteTheirFilesAndSaySo) {
    const std::string out = make_temp_directory() + "/results";
    const CommandResult result =
        run_dampmatch({"site", "--output-depths", "0,12.5", "--loops-at", "4", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("depths   0m, 12.5m, 4m in " + out + "/depths: "), std::string::npos) << result.out;
    for (const char* stem : {"0m", "12.5m", "4m"}) {
        const std::string base = out + "/depths/" + stem;
        EXPECT_EQ(first_line(read_file(base + ".csv")),
                  "time_s,accel_g,velocity_m_s,displacement_m,strain_percent,stress_kpa");
        EXPECT_EQ(first_line(read_file(base + "_spectra.csv")), "period_s,within_psa_g");
        EXPECT_EQ(first_line(read_file(base + "_loops.csv")), "strain_percent,stress_kpa");
    }
    EXPECT_EQ(line_count(read_file(out + "/depths/0m_spectra.csv")), 101);
}

// A profile's names reach the terminal with their control characters
// written out, in the table and in a message; the files keep them as given.
TEST(SiteCommand, PrintsNoControlCharacterOfItsInputs) {
    const std::string directory = make_temp_directory();
    const auto profile = [](const char* vs) {
        return std::string("title = \"\\u001b]0;owned\\u0007Site\"\n[[layer]]\nname = \"\\u001b[31mclay\"\n"
                           "thickness = 10.0\nunit_weight = 18.0\nvs = ") +
               vs + "\ncurves = \"example\"\n[bedrock]\nvs = 800.0\nunit_weight = 22.0\n";
    };
    std::ofstream(directory + "/named.toml") << profile("200.0");
    std::ofstream(directory + "/wrong.toml") << profile("-200.0");
    const CommandResult run = run_dampmatch({"site", "named.toml", "--method", "linear", "--out", "out"}, directory);
    ASSERT_EQ(run.status, 0) << run.err;
    const CommandResult refused = run_dampmatch({"site", "wrong.toml", "--out", "out"}, directory);
    EXPECT_EQ(refused.status, 2);
    for (const std::string& printed : {run.out, run.err, refused.err}) {
        EXPECT_EQ(printed.find_first_of(std::string("\x1b\x07", 2)), std::string::npos) << printed;
    }
    EXPECT_NE(run.out.find("profile  \\x1B]0;owned\\x07Site (named.toml)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1 \\x1B[31mclay"), std::string::npos) << run.out;
    EXPECT_NE(refused.err.find("layer 1 (\\x1B[31mclay)"), std::string::npos) << refused.err;
    EXPECT_NE(read_file(directory + "/out/summary.json").find("\\u001b[31mclay"), std::string::npos);
}

// "0,0.01,0.02,..." for `count` depths.
std::string depth_list(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(i * 0.01);
    return list;
}

// At most 1000 output depths, from the command line or the profile.
TEST(SiteCommand, RefusesMoreOutputDepthsThanItsBound) {
    const std::string directory = make_temp_directory();
    std::string depths = "[" + depth_list(1001) + "]";
    std::ofstream(directory + "/many.toml") << "[[layer]]\nthickness = 30.0\nunit_weight = 18.0\nvs = 200.0\n"
                                               "curves = \"example\"\n[bedrock]\nvs = 800.0\nunit_weight = 22.0\n"
                                               "[output]\ndepths = " << depths << "\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"CommandLine", {"site", "--method", "linear", "--output-depths", depth_list(1001)},
         "dampmatch: --output-depths: 1001 depths, more than 1000 (each holds and writes the whole motion three "
         "times): fewer depths\n"},
        {"Profile", {"site", "many.toml", "--method", "linear"},
         "dampmatch: many.toml:10: output: depths (an array) holds 1001 depths, more than 1000 (each holds and writes the whole "
         "motion three times): fewer depths\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = run_dampmatch(c.args, directory);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(directory + "/site-results"));
    }
}

// A run the memory available to it cannot hold is refused before it starts,
// naming its cause and the limit, and writes nothing: here the limit is an
// address-space limit (ulimit -v), which counts as the machine's memory does.
TEST(SiteCommand, RefusesARunTheMemoryCannotHold) {
#if defined(COMMAND_UNDER_SANITIZER)
    GTEST_SKIP() << "a sanitizer's runtime cannot start under an address-space limit";
#endif
    const std::string directory = make_temp_directory();
    // 25000 sublayers: two transfer functions each take 3.3 GB at least.
    std::ofstream(directory + "/fine.toml") << "[[layer]]\nthickness = 500.0\nunit_weight = 18.0\nvs = 100.0\n"
                                               "curves = \"example\"\n[bedrock]\nvs = 800.0\nunit_weight = 22.0\n"
                                               "[discretization]\nmax_frequency = 50.0\nwavelength_fraction = 0.01\n";
    // Rayleigh damping, so that the Masing libraries run without a warning.
    std::ofstream(directory + "/damped.toml") << "[[layer]]\nthickness = 30.0\nunit_weight = 18.0\nvs = 200.0\n"
                                                 "curves = \"example\"\n[bedrock]\nvs = 800.0\nunit_weight = 22.0\n"
                                                 "[damping]\nrayleigh = { damping = 1.0, frequencies = [1.0, 10.0] }\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"OutputDepths", {"site", "--method", "linear", "--output-depths", depth_list(1000)},
         "dampmatch: output depths: 1000 depths of 5832 samples of synthetic M6.5 at 20 km, seed 1 need about 1.64 GB "
         "(280 bytes a depth and sample: their histories, path and files), more than the "},
        {"Sublayers", {"site", "fine.toml", "--method", "linear"},
         "dampmatch: synthetic M6.5 at 20 km, seed 1: 5832 samples with the profile's sublayers need about "},
        {"StudysRealization", {"site", "fine.toml", "--method", "linear", "--realizations", "2"},
         "dampmatch: realization "},
        // The libraries of a comparison run one after the other, and their
        // results are all held until they are written: three times one's.
        {"OneLibrary", {"site", "damped.toml", "--library", "mkz", "--output-depths", depth_list(1000)},
         "dampmatch: output depths: 1000 depths of 5832 samples of synthetic M6.5 at 20 km, seed 1 need about 2.01 GB "
         "(344 bytes a depth and sample: their histories, path and files), more than the "},
        {"ComparedLibraries",
         {"site", "damped.toml", "--compare-libraries", "default,mkz,gqh", "--output-depths", depth_list(1000)},
         "dampmatch: output depths: 1000 depths of 5832 samples of synthetic M6.5 at 20 km, seed 1 need about 6.02 GB "
         "for the 3 libraries' runs held together (344 bytes a depth and sample a run: their histories, path and "
         "files), more than the "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"-c", "ulimit -v 1000000 && exec \"$0\" \"$@\"", DAMPMATCH_COMMAND};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = run_program("/bin/sh", args, directory);
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(" of memory available to this run: "), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(directory + "/site-results"));
    }
}

// -0 is the surface, as 0 is: its files are 0m's.
TEST(SiteCommand, ANegativeZeroDepthIsTheSurface) {
    const std::string out = make_temp_directory() + "/results";
    const CommandResult result = run_dampmatch({"site", "--method", "linear", "--output-depths", "-0", "--out", out});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("depths   0m in " + out + "/depths: "), std::string::npos) << result.out;
    EXPECT_EQ(files_in(out + "/depths"), (std::vector<std::string>{"0m.csv", "0m_loops.csv", "0m_spectra.csv"}));
    EXPECT_NE(read_file(out + "/summary.json").find("\"output_depths\": \"0\""), std::string::npos);
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // run in the fixture directory
    const char* message;            // the whole of standard error
};

const ErrorCase error_cases[] = {
    {"ProfileMissing", {"site", "none.toml"}, "dampmatch: none.toml: cannot open the profile file\n"},
    {"ProfileValueNegative", {"site", "site_negative_vs.toml"},
     "dampmatch: site_negative_vs.toml:7: layer 1 (silt): vs -150 is not a positive number\n"},
    {"MotionMissing", {"site", "--motion", "none.at2"}, "dampmatch: none.at2: cannot open the motion file\n"},
    {"MotionStepVaries", {"site", "--motion", "motion_uneven_step.csv"},
     "dampmatch: motion_uneven_step.csv:6: time 0.041 s is 0.011 s after the one before; the step so far is 0.01 s\n"},
    // Bounds, checked before anything is sized after them.
    {"StepCountBeyondAnyRun", {"site", "site_max_frequency_1e9.toml", "--motion", "motion_step_1s.txt"},
     "dampmatch: site_max_frequency_1e9.toml: [discretization] max_frequency 1e+09 Hz with the motion's step of 1 s "
     "makes the nonlinear method take 3e+10 steps of 1e-10 s through the motion, more than 100000000: lower "
     "max_frequency\n"},
    {"MotionStepOfTenMilliseconds", {"site", "--motion", "motion_one_sample.txt", "--dt", "10"},
     "dampmatch: motion_one_sample.txt: --dt: a time step of 10 s is above 1 s, too coarse to carry an earthquake's shaking (time in "
     "ms?)\n"},
    {"MotionUnitsWithoutMotionFile", {"site", "--motion-units", "cm/s2"},
     "dampmatch: --motion-units: only for a --motion file\n"},
    {"MotionOfOneSample", {"site", "--motion", "motion_one_sample.txt", "--dt", "0.01"},
     "dampmatch: motion_one_sample.txt: holds one acceleration; a motion needs two or more\n"},
    // Special files are refused: one may never end.
    {"ProfileNeverEnds", {"site", "/dev/zero"},
     "dampmatch: /dev/zero: is a character device, not a regular file: a profile file is read from a file on disk\n"},
    {"MotionNeverEnds", {"site", "--motion", "/dev/zero"},
     "dampmatch: /dev/zero: is a character device, not a regular file: a motion file is read from a file on disk\n"},
    {"ScaleNotPositive", {"site", "--scale-pga", "0"}, "dampmatch: --scale-pga: 0 is not a positive acceleration in g\n"},
    {"MotionTypeUnknown", {"site", "--motion-type", "sideways"}, nullptr},
    {"StepWithoutMotionFile", {"site", "--dt", "0.01"}, "dampmatch: --dt: only for a one-column --motion file\n"},
    {"StrainRatioAboveOne", {"site", "--method", "equivalent-linear", "--strain-ratio", "1.5"},
     "dampmatch: --strain-ratio: 1.5 is not above 0 and at most 1\n"},
    {"ToleranceNotPositive", {"site", "--method", "equivalent-linear", "--eql-tolerance", "0"},
     "dampmatch: --eql-tolerance: 0 is not a positive percentage\n"},
    {"IterationsZero", {"site", "--method", "frequency-dependent", "--eql-iterations", "0"},
     "dampmatch: --eql-iterations: 0 is not from 1 to 1000\n"},
    {"SourceWithMotionFile", {"site", "--motion", "motion_uneven_step.csv", "--seed", "2"},
     "dampmatch: --seed, --magnitude and --distance describe the built-in motion, not motion_uneven_step.csv "
     "(--magnitude also sets the equivalent-linear strain ratio, with --method equivalent-linear, "
     "frequency-dependent or all)\n"},
    {"MagnitudeWithMotionFileForNonlinear", {"site", "--motion", "motion_uneven_step.csv", "--magnitude", "7"},
     "dampmatch: --seed, --magnitude and --distance describe the built-in motion, not motion_uneven_step.csv "
     "(--magnitude also sets the equivalent-linear strain ratio, with --method equivalent-linear, "
     "frequency-dependent or all)\n"},
    {"MethodUnknown", {"site", "--method", "fast"}, nullptr},
    {"LoopsAtWithoutTheNonlinearMethod", {"site", "--method", "equivalent-linear", "--loops-at", "3"},
     "dampmatch: --loops-at: the stress-strain path is the nonlinear method's (--method equivalent-linear)\n"},
    {"LibraryForAFrequencyDomainMethod", {"site", "--method", "linear", "--library", "none.so"},
     "dampmatch: --library: the linear method reads the curve sets and loads no model library\n"},
    {"LoopsAtBelowTheProfile", {"site", "--loops-at", "31"},
     "dampmatch: --loops-at: 31 m is not a depth in the profile (0 to 30 m)\n"},
    {"OutputDepthBelowTheProfile", {"site", "--output-depths", "0,45"},
     "dampmatch: --output-depths: 45 m is not a depth in the profile (0 to 30 m, the base)\n"},
    {"OutputDepthTwice", {"site", "--method", "linear", "--output-depths", "5,5"},
     "dampmatch: --output-depths: 5 m is given twice\n"},
    {"OutputDepthsOfAStudy", {"site", "--realizations", "2", "--output-depths", "3"},
     "dampmatch: --output-depths: a study writes statistics, not histories at depth\n"},
    {"OutputDepthsWithRvt", {"site", "--rvt", "magnitude=6,distance=20", "--output-depths", "3"},
     "dampmatch: --output-depths: --rvt gives peaks, not histories at depth\n"},
    {"MagnitudeOutOfRange", {"site", "--magnitude", "12"}, "dampmatch: --magnitude: 12 is outside 3 to 9\n"},
    {"DistanceNotPositive", {"site", "--distance", "0"}, "dampmatch: --distance: 0 is not a positive distance in km\n"},
    {"LibraryMissing", {"site", "--library", "none.so"}, nullptr},
    // nan at the smallest strain's G/Gmax once made the linear method compute
    // a transform of endless length.
    {"NanInCurveValues", {"site", "site_nan_ratio.toml", "--method", "linear"},
     "dampmatch: site_nan_ratio.toml:10: layer 1 (clay): curves: values[16] nan is not a finite number\n"},
    // (M - 1) / 10 of 0 or below would silently give the linear solution.
    {"MagnitudeGivingNoStrainRatio", {"site", "--method", "equivalent-linear", "--magnitude", "1"},
     "dampmatch: --magnitude: 1 gives an effective strain ratio (M - 1) / 10 of 0, not above 0 and at most 1\n"},
    {"MagnitudeGivingANegativeStrainRatio", {"site", "--method", "all", "--magnitude", "-3"},
     "dampmatch: --magnitude: -3 gives an effective strain ratio (M - 1) / 10 of -0.4, not above 0 and at most 1\n"},
    {"OutIsAFile", {"site", "--out", "example_rows.csv"},
     "dampmatch: example_rows.csv: is not a directory: --out names the directory of the results\n"},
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
