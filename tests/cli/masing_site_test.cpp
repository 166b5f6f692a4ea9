// A site run through a Masing library, chosen by the profile's `library`:
// what the library fitted to each layer in summary.json, and a warning when
// the profile gives none of the small-strain damping such a model does not
// dissipate.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

constexpr double reference_strain_percent = 0.05, curvature = 0.9;

// G/Gmax of the MKZ form itself, 1 / (1 + (strain / reference)^s), so that
// its fit has an exact answer to find; the damping rises with the strain.
std::string mkz_form_curves(const std::string& directory) {
    const std::string path = directory + "/mkz_form.csv";
    std::ofstream out(path);
    out << "strain_percent,g_over_gmax,damping_percent\n";
    for (int i = 0; i < 15; ++i) {
        const double strain = 1e-4 * std::pow(10.0, i * 5.0 / 14);
        const double ratio = 1 / (1 + std::pow(strain / reference_strain_percent, curvature));
        out << strain << "," << ratio << "," << 1 + 20 * (1 - ratio) << "\n";
    }
    return path;
}

// A 10 m layer of the curves in `curves_file` over 20 m of Darendeli clay.
std::string two_layer_profile(const std::string& path, const std::string& top_lines, const std::string& name,
                              const std::string& curves_file) {
    std::ofstream(path) << top_lines << "\n[[layer]]\nname = \"" << name
                        << "\"\nthickness = 10.0\nunit_weight = 18.0\nvs = 200.0\ncurves = { file = \"" << curves_file
                        << "\" }" << R"(
[[layer]]
name = "clay"
thickness = 20.0
unit_weight = 18.0
vs = 300.0
curves = { model = "darendeli", plasticity_index = 20 }
[bedrock]
vs = 800.0
unit_weight = 22.0
)";
    return path;
}

// A layer of those curves over a Darendeli layer, whose curves change with
// the stress from sublayer to sublayer.
std::string profile_file(const std::string& directory, const std::string& top_lines) {
    mkz_form_curves(directory);
    return two_layer_profile(directory + "/profile.toml", top_lines, "form", "mkz_form.csv");
}

nlohmann::json summary_of(const std::string& directory) {
    return nlohmann::json::parse(read_file(directory + "/out/summary.json"));
}

const std::string rayleigh = "[damping]\nrayleigh = { damping = 1.0, frequencies = [1.0, 10.0] }\n";

TEST(MasingSite, SummaryHoldsWhatTheLibraryFittedToEachLayer) {
    const std::string directory = make_temp_directory();
    const CommandResult run =
        run_dampmatch({"site", profile_file(directory, "library = \"mkz\"\n" + rayleigh), "--out", "out"}, directory);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("dissipates nothing"), std::string::npos) << run.err;
    const nlohmann::json summary = summary_of(directory);
    EXPECT_NE(summary["inputs"]["library"].get<std::string>().find("dampmatch_mkz"), std::string::npos);

    // The file's curves hold for the whole layer: one fit, and it finds the
    // form the curves were made of.
    const nlohmann::json& form = summary["layers"][0]["model_fit"];
    ASSERT_EQ(form.size(), 1u) << form;
    EXPECT_EQ(form[0]["model"], "MKZ");
    EXPECT_EQ(form[0]["top_m"], 0.0);
    EXPECT_EQ(form[0]["bottom_m"], 10.0);
    EXPECT_NEAR(form[0]["backbone"]["gamma_r_percent"].get<double>() / reference_strain_percent, 1, 1e-3) << form;
    EXPECT_NEAR(form[0]["backbone"]["s"].get<double>(), curvature, 1e-3) << form;
    EXPECT_LT(form[0]["worst_modulus_misfit"].get<double>(), 1e-4) << form;
    EXPECT_NEAR(form[0]["small_strain_damping_percent"].get<double>(), 1 + 20 * (1 - 1 / (1 + std::pow(2e-3, 0.9))),
                1e-4);
    for (const char* key : {"p1", "p2", "p3"}) EXPECT_TRUE(form[0]["reduction"].contains(key)) << form;

    // A curve model's: one fit a sublayer, end to end down the layer.
    const nlohmann::json& clay = summary["layers"][1]["model_fit"];
    ASSERT_GT(clay.size(), 1u) << clay;
    double bottom = 10;
    for (const nlohmann::json& fit : clay) {
        EXPECT_DOUBLE_EQ(fit["top_m"].get<double>(), bottom) << fit;
        bottom = fit["bottom_m"].get<double>();
    }
    EXPECT_DOUBLE_EQ(bottom, 30);
}

TEST(MasingSite, TheCommandsLibraryOverTheProfilesAndTheDampingWarning) {
    const std::string directory = make_temp_directory();
    const std::string profile = profile_file(directory, "library = \"mkz\"\n");
    const CommandResult gqh = run_dampmatch({"site", profile, "--library", "gqh", "--out", "out"}, directory);
    ASSERT_EQ(gqh.status, 0) << gqh.err;
    const std::string warning = "the GQ/H model dissipates nothing at small strains and the profile gives no Rayleigh "
                                "damping (the curves give ";
    EXPECT_NE(gqh.err.find("dampmatch: warning: " + warning), std::string::npos) << gqh.err;
    const nlohmann::json summary = summary_of(directory);
    EXPECT_EQ(summary["layers"][0]["model_fit"][0]["model"], "GQ/H");
    bool recorded = false;
    for (const nlohmann::json& w : summary["warnings"]) recorded |= w.get<std::string>().find(warning) == 0;
    EXPECT_TRUE(recorded) << summary["warnings"];

    // The main model fits nothing and dissipates its own small-strain damping.
    const CommandResult main = run_dampmatch({"site", profile, "--library", "default", "--out", "out"}, directory);
    ASSERT_EQ(main.status, 0) << main.err;
    EXPECT_EQ(main.err.find("dissipates nothing"), std::string::npos) << main.err;
    EXPECT_FALSE(summary_of(directory)["layers"][0].contains("model_fit"));
    // The other methods load no library, the profile's left unread.
    const CommandResult linear = run_dampmatch({"site", profile, "--method", "linear", "--out", "out"}, directory);
    ASSERT_EQ(linear.status, 0) << linear.err;
    EXPECT_EQ(summary_of(directory)["inputs"]["library"], "");
}

}  // namespace

namespace {

TEST(MasingSite, CompareLibrariesRunsEachAndWritesTheComparison) {
    const std::string directory = make_temp_directory();
    const std::string profile = profile_file(directory, rayleigh);
    const CommandResult run = run_dampmatch(
        {"site", profile, "--compare-libraries", "default,mkz,gqh", "--loops-at", "5", "--out", "out"}, directory);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string out = directory + "/out/";
    for (const char* name : {"default", "mkz", "gqh"}) {
        const nlohmann::json summary = nlohmann::json::parse(read_file(out + name + "/summary.json"));
        EXPECT_EQ(summary["method"], "nonlinear");
        EXPECT_EQ(summary["layers"][0].contains("model_fit"), std::string(name) != "default") << name;
        EXPECT_FALSE(read_file(out + name + "/depths/5m_loops.csv").empty()) << name;
    }
    // One column a library, as --method all gives one a method.
    const std::string spectra = read_file(out + "comparison_spectra.csv");
    EXPECT_EQ(spectra.substr(0, spectra.find('\n')), "period_s,input_psa_g,default_psa_g,mkz_psa_g,gqh_psa_g");
    // Each run's own record names its library and the comparison.
    const nlohmann::json mkz = nlohmann::json::parse(read_file(out + "mkz/summary.json"));
    EXPECT_NE(mkz["inputs"]["library"].get<std::string>().find("dampmatch_mkz"), std::string::npos);
    EXPECT_EQ(mkz["options"]["compare_libraries"], "default,mkz,gqh");

    // Without a Rayleigh term each Masing library is warned about, once.
    const CommandResult undamped = run_dampmatch(
        {"site", profile_file(directory, ""), "--compare-libraries", "mkz,gqh", "--out", "undamped"}, directory);
    ASSERT_EQ(undamped.status, 0) << undamped.err;
    for (const char* model : {"MKZ", "GQ/H"}) {
        const std::string warning = std::string("warning: the ") + model + " model dissipates nothing";
        const std::size_t first = undamped.err.find(warning);
        EXPECT_NE(first, std::string::npos) << undamped.err;
        EXPECT_EQ(undamped.err.find(warning, first + 1), std::string::npos) << undamped.err;
    }
}

// G/Gmax falls to half and stays flat; the damping climbs where the curve is
// still all but linear: neither Masing backbone can follow it.
std::string plateau_profile(const std::string& directory) {
    const double strains[] = {0.0001, 0.0003, 0.001, 0.003, 0.01, 0.02, 0.03, 0.05, 0.1, 0.2, 0.3, 0.5, 1, 2, 3};
    const double ratios[] = {1, 1, 0.99, 0.95, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    const double damping[] = {1, 6, 11, 14, 16, 18, 19, 20, 20, 20, 20, 20, 20, 20, 20};
    std::ofstream curves(directory + "/plateau.csv");
    curves << "strain_percent,g_over_gmax,damping_percent\n";
    for (int i = 0; i < 15; ++i) curves << strains[i] << "," << ratios[i] << "," << damping[i] << "\n";
    return two_layer_profile(directory + "/plateau.toml", rayleigh, "plateau", "plateau.csv");
}

std::vector<std::string> fit_warnings(const nlohmann::json& summary) {
    std::vector<std::string> found;
    for (const nlohmann::json& w : summary["warnings"]) {
        if (w.get<std::string>().find(" fit cannot follow its curves") != std::string::npos) found.push_back(w);
    }
    return found;
}

// A site run warns of a layer whose curves the library's fit cannot follow,
// as check --library does, once for the layer, in summary.json too; each
// library of a comparison of its own fit, the main model of none.
TEST(MasingSite, WarnsOfTheLayerWhoseCurvesTheFitCannotFollow) {
    const std::string directory = make_temp_directory();
    const std::string profile = plateau_profile(directory);
    const CommandResult one = run_dampmatch({"site", profile, "--library", "gqh", "--out", "out"}, directory);
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string warning = "dampmatch: warning: layer 1 (plateau): the GQ/H fit cannot follow its curves: it "
                                "misses its G/Gmax by ";
    const std::size_t at = one.err.find(warning);
    EXPECT_NE(at, std::string::npos) << one.err;
    EXPECT_EQ(one.err.find(" fit cannot follow", at + warning.size()), std::string::npos) << one.err;
    const nlohmann::json summary = summary_of(directory);
    ASSERT_EQ(fit_warnings(summary).size(), 1u) << summary["warnings"];
    EXPECT_EQ("dampmatch: warning: " + fit_warnings(summary)[0] + "\n",
              one.err.substr(at, one.err.find('\n', at) + 1 - at));
    EXPECT_FALSE(summary["layers"][0]["model_fit"][0]["follows_modulus"].get<bool>());
    for (const nlohmann::json& fit : summary["layers"][1]["model_fit"]) EXPECT_TRUE(fit["follows_modulus"].get<bool>());

    const CommandResult compared =
        run_dampmatch({"site", profile, "--compare-libraries", "default,mkz,gqh", "--out", "out"}, directory);
    ASSERT_EQ(compared.status, 0) << compared.err;
    for (const char* name : {"default", "mkz", "gqh"}) {
        const std::vector<std::string> found =
            fit_warnings(nlohmann::json::parse(read_file(directory + "/out/" + name + "/summary.json")));
        const std::string model = std::string(name) == "mkz" ? "MKZ" : "GQ/H";
        EXPECT_EQ(found.size(), std::string(name) == "default" ? 0u : 1u) << name;
        if (!found.empty()) EXPECT_EQ(found[0].rfind("layer 1 (plateau): the " + model + " fit", 0), 0u) << found[0];
    }
}

TEST(MasingSite, CompareLibrariesRefusesWhatItCannotRun) {
    const std::string directory = make_temp_directory();
    const std::string profile = profile_file(directory, rayleigh);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--compare-libraries", "mkz"}, "dampmatch: --compare-libraries mkz: give two libraries or more"},
        {{"--compare-libraries", "mkz,mkz"}, "dampmatch: --compare-libraries: mkz is the second library called mkz"},
        {{"--compare-libraries", "mkz,gqh", "--library", "default"}, "dampmatch: --library: --compare-libraries names "},
        {{"--compare-libraries", "mkz,gqh", "--method", "linear"}, "dampmatch: --method linear: --compare-libraries "},
        {{"--compare-libraries", "mkz,gqh", "--realizations", "2"}, "dampmatch: --compare-libraries: not with a "},
        {{"--compare-libraries", "mkz,no-such.so"}, "dampmatch: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"site", profile, "--out", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = run_dampmatch(args, directory);
        EXPECT_EQ(result.status, 2) << c.message << ": " << result.err;
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message) << result.err;
    }
}

}  // namespace
