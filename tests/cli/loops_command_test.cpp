// `dampmatch loops`: each loop printed is a closed cycle between exactly -A
// and +A, so its tips lie on the backbone and its stresses close on
// themselves.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

struct LoopPoint {
    double strain_percent;
    double stress;
};

// The loops of `loops --csv` by their amplitude as printed; backbone rows skipped.
std::map<std::string, std::vector<LoopPoint>> parse_loops_csv(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "curve,amplitude_percent,strain_percent,stress");
    std::map<std::string, std::vector<LoopPoint>> loops;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string curve, amplitude, strain, stress;
        std::getline(fields, curve, ',');
        std::getline(fields, amplitude, ',');
        std::getline(fields, strain, ',');
        std::getline(fields, stress);
        if (curve == "loop") loops[amplitude].push_back({std::stod(strain), std::stod(stress)});
    }
    return loops;
}

TEST(LoopsCommand, EveryLoopTurnsAndEndsExactlyAtPlusMinusItsAmplitude) {
    // The example's table strains and a few between them, in percent.
    const std::string amplitudes =
        "0.0001,0.0003,0.001,0.003,0.01,0.02,0.03,0.05,0.1,0.2,0.3,0.5,1,2,3,0.00017,0.0055,0.07,0.42,1.7";
    const int steps = 400;  // per half cycle, the default
    const CommandResult result = run_dampmatch({"loops", "--csv", "--amplitudes", amplitudes});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::map<std::string, std::vector<LoopPoint>> loops = parse_loops_csv(result.out);
    EXPECT_EQ(loops.size(), 20u);
    for (const auto& [amplitude, loop] : loops) {
        ASSERT_EQ(loop.size(), 2u * steps + 1) << amplitude << " %";
        // The command takes A % as the strain A·0.01 and prints strain·100.
        const double tip = std::stod(amplitude) * 0.01 * 100;
        const LoopPoint& start = loop.front();
        const LoopPoint& turn = loop[steps];
        const LoopPoint& end = loop.back();
        EXPECT_EQ(start.strain_percent, tip) << amplitude << " %";
        EXPECT_EQ(turn.strain_percent, -tip) << amplitude << " %: the reversal";
        EXPECT_EQ(end.strain_percent, tip) << amplitude << " %: the end";
        // Tips on the backbone, which is odd: the loop closes bit for bit.
        EXPECT_EQ(turn.stress, -start.stress) << amplitude << " %";
        EXPECT_EQ(end.stress, start.stress) << amplitude << " %";
    }
}

}  // namespace
