// The Masing libraries by name: mkz and gqh load the libraries built beside
// the main one, check reports what they fitted, and warns where the fit
// cannot follow the curves.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "command_runner.hpp"

namespace {

// G/Gmax falls to half and stays flat; the damping climbs where the curve is
// still all but linear, where a Masing loop dissipates next to nothing:
// neither backbone can follow it.
std::string unfollowable_curve_set() {
    const std::string path = make_temp_directory() + "/plateau.csv";
    const double strains[] = {0.0001, 0.0003, 0.001, 0.003, 0.01, 0.02, 0.03, 0.05, 0.1, 0.2, 0.3, 0.5, 1, 2, 3};
    const double ratios[] = {1, 1, 0.99, 0.95, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    const double damping[] = {1, 6, 11, 14, 16, 18, 19, 20, 20, 20, 20, 20, 20, 20, 20};
    std::ofstream out(path);
    out << "strain_percent,g_over_gmax,damping_percent\n";
    for (int i = 0; i < 15; ++i) out << strains[i] << "," << ratios[i] << "," << damping[i] << "\n";
    return path;
}

TEST(MasingLibraries, NamesLoadTheLibrariesBuiltBesideTheMainOne) {
    const std::string plain = run_dampmatch({"drive", "--strains", fixture("history_strains.txt")}).out;
    for (const char* name : {"mkz", "gqh"}) {
        const CommandResult result = run_dampmatch({"drive", "--library", name, "--strains", fixture("history_strains.txt")});
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_NE(result.out, plain) << name << " ran the main model";
    }
    const CommandResult main = run_dampmatch({"drive", "--library", "default", "--strains", fixture("history_strains.txt")});
    ASSERT_EQ(main.status, 0) << main.err;
    EXPECT_EQ(main.out, plain);
}

TEST(MasingLibraries, CheckReportsTheFitAndWarnsWhereItCannotFollow) {
    for (const char* name : {"mkz", "gqh"}) {
        const std::string model = std::string(name) == "mkz" ? "MKZ" : "GQ/H";
        const CommandResult example = run_dampmatch({"check", "--library", name});
        ASSERT_EQ(example.status, 0) << example.err;
        EXPECT_NE(example.out.find("built-in example: " + model + " fit: "), std::string::npos) << example.out;
        EXPECT_NE(example.out.find("p1 "), std::string::npos) << example.out;
        EXPECT_NE(example.out.find("0 errors, 0 warnings"), std::string::npos) << example.out;
        // The main model's spline check says nothing of a Masing backbone.
        EXPECT_EQ(example.out.find("spline"), std::string::npos) << example.out;

        const std::string file = unfollowable_curve_set();
        const CommandResult plateau = run_dampmatch({"check", "--library", name, file});
        EXPECT_EQ(plateau.status, 0) << "warnings only: " << plateau.err;
        EXPECT_NE(plateau.out.find(file + ": warning: the " + model + " backbone cannot follow this G/Gmax curve: it misses it by "),
                  std::string::npos)
            << plateau.out;
        EXPECT_NE(plateau.out.find("loops cannot follow this damping curve"), std::string::npos) << plateau.out;
        EXPECT_NE(plateau.out.find(": 0 errors, "), std::string::npos) << plateau.out;
    }
}

// curves --library sets the example's target against the loops the library
// makes through its entry points. A Masing loop dissipates nothing at small
// strain: with the curves' first damping (0.6 %) given back, as viscous
// damping would, the loops lie within 0.5 % of the target damping and 0.015
// of its G/Gmax at every row: inside the published scatter of such curves at
// any of them (Darendeli 2001, Eqs. 7.29 and 7.30: at least 0.015 in G/Gmax
// and 0.6 % of damping).
TEST(MasingLibraries, CurvesSetsTheTargetAgainstEachModelsLoops) {
    const std::string main = run_dampmatch({"curves"}).out;
    for (const char* name : {"mkz", "gqh"}) {
        const CommandResult result = run_dampmatch({"curves", "--library", name});
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        EXPECT_NE(result.out, main) << name;
        std::istringstream lines(result.out);
        std::string line;
        int rows = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int row = 0;
            double strain = 0, target_ratio = 0, model_ratio = 0, target_damping = 0, model_damping = 0;
            // The table's own rows begin with their number; the strains between them do not.
            if (line.size() < 3 || line[2] == ' ' ||
                !(fields >> row >> strain >> target_ratio >> model_ratio >> target_damping >> model_damping)) {
                continue;
            }
            ++rows;
            EXPECT_NEAR(model_ratio, target_ratio, 0.015) << name << " row " << row;
            EXPECT_NEAR(model_damping + 0.6, target_damping, 0.5) << name << " row " << row;
        }
        EXPECT_EQ(rows, 15) << result.out;
    }
}

}  // namespace
