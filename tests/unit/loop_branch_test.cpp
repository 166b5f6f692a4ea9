#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "calibration/linear_lookup.hpp"
#include "curve_set_fixture.hpp"
#include "hysteresis/loop_branch.hpp"

namespace {

constexpr double kPi = 3.141592653589793;

ReversalMemory branch_from(double eo, double so, double et, double st) {
    ReversalMemory m;
    stack_push(m.origin_strains, eo);
    stack_push(m.origin_stresses, so);
    stack_push(m.target_strains, et);
    stack_push(m.target_stresses, st);
    return m;
}

CurveTables with_damping(double percent) {
    std::vector<std::string> texts = example_texts();
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", percent);
    for (int i = 30; i < 45; ++i) texts[i] = text;
    return calibrated(texts);
}

void expect_rel(double actual, double expected, double rel, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << what;
}

}  // namespace

TEST(LoopBranch, WorkedUnloadingExampleValueByValue) {
    const CurveTables tables = calibrated(example_texts());
    const ReversalMemory m = branch_from(0.001, 0.0006, -0.001, -0.0006);

    const double root = loop_branch_stress(tables, m, 0.0005, false, 0.0006);
    expect_rel(root, 2.331532983e-4, 1e-9, "root at 0.0005");
    expect_rel(root * 60000.0, 13.98919790, 1e-9, "stress with gmax 60000");
    const double next = loop_branch_stress(tables, m, 0.0002, false, root);
    expect_rel(next, 3.297307445e-5, 1e-9, "next step at 0.0002");
    expect_rel(loop_branch_stress(tables, m, 0.0, false, next), -8.966128930e-5, 1e-9, "at zero strain");

    // The residual and coefficients of the same branch.
    const double angle = std::atan(0.6) + kPi;
    expect_rel(angle, 3.682012154, 1e-9, "angle");
    const double c = std::cos(angle);
    const double b = 0.001 / c;
    expect_rel(b, -0.001166190379, 1e-9, "half length");
    const double L = 0.061;
    LoopCurve curve{angle, 0.0005, 0.0, 0.0,
                    (((L * -15.707963267948966) * c) * 0.0006) / (std::pow(b, 4.0) * 32.0),
                    (((L * 47.12388980384689) * c) * 0.0006) / ((b * b) * 16.0),
                    (((L * -78.53981633974483) * c) * 0.0006) * 0.03125};
    expect_rel(curve.coef4, 8329208.107, 1e-9, "coef4");
    expect_rel(curve.coef2, -67.96633816, 1e-9, "coef2");
    expect_rel(curve.coef0, 7.702851658e-5, 1e-9, "coef0");
    expect_rel(loop_residual(curve, 0.0006), -2.570575263e-4, 1e-9, "residual at the start stress");
    expect_rel(loop_residual(curve, -0.0006), 5.965517415e-4, 1e-9, "residual at the target stress");
    EXPECT_EQ(loop_residual(curve, root), 0.0);
}

TEST(LoopBranch, ReloadingMirrorsUnloading) {
    const CurveTables tables = calibrated(example_texts());
    const ReversalMemory down = branch_from(0.001, 0.0006, -0.001, -0.0006);
    const ReversalMemory up = branch_from(-0.001, -0.0006, 0.001, 0.0006);
    expect_rel(loop_branch_stress(tables, up, -0.0005, true, -0.0006), -2.331532983e-4, 1e-9, "reload");
    for (double e = -0.0009; e < 0.001; e += 0.0001) {
        const double unloading = loop_branch_stress(tables, down, e, false, 0.0006);
        const double reloading = loop_branch_stress(tables, up, -e, true, -0.0006);
        EXPECT_NEAR(unloading, -reloading, 1e-15) << "strain " << e;
    }
}

TEST(LoopBranch, StaysOnItsSideOfTheChordAndMeetsTheEnds) {
    const CurveTables tables = calibrated(example_texts());
    const ReversalMemory down = branch_from(0.002, 0.0009, -0.002, -0.0009);
    const ReversalMemory up = branch_from(-0.002, -0.0009, 0.002, 0.0009);
    const double chord_slope = 0.45;
    for (double e = -0.0019; e < 0.002; e += 0.0001) {
        EXPECT_LE(loop_branch_stress(tables, down, e, false, 0.0009), chord_slope * e) << e;
        EXPECT_GE(loop_branch_stress(tables, up, e, true, -0.0009), chord_slope * e) << e;
    }
    // Just inside the origin the stress is just inside the origin stress: no jump.
    EXPECT_NEAR(loop_branch_stress(tables, down, 0.002 - 1e-9, false, 0.0009), 0.0009, 2e-9);
}

TEST(LoopBranch, ZeroDampingFollowsTheChord) {
    const CurveTables tables = with_damping(0.0);
    const ReversalMemory m = branch_from(0.003, 0.0011, -0.001, -0.0005);
    for (double e : {0.0025, 0.001, 0.0, -0.0009}) {
        const double chord = 0.0011 + (-0.0005 - 0.0011) * (e - 0.003) / (-0.001 - 0.003);
        EXPECT_NEAR(loop_branch_stress(tables, m, e, false, 0.0011), chord, 1e-15) << e;
    }
}

TEST(LoopBranch, AreaAgainstTheChordMatchesTheDamping) {
    const CurveTables tables = calibrated(example_texts());
    const ReversalMemory m = branch_from(0.001, 0.0006, -0.001, -0.0006);
    const int steps = 4000;
    double area = 0.0;
    double previous_gap = 0.0;
    double stress = 0.0006;
    for (int k = 1; k <= steps; ++k) {
        const double e = 0.001 - 0.002 * k / steps;
        stress = loop_branch_stress(tables, m, e, false, stress);
        const double gap = 0.6 * e - stress;
        area += 0.5 * (gap + previous_gap) * (0.002 / steps);
        previous_gap = gap;
    }
    expect_rel(area, 1.149822911e-7, 1e-5, "area between branch and chord");
}

// The branch takes its damping from the table at the loop's amplitude: the
// same branch on a table of that constant damping gives the same stresses.
TEST(LoopBranch, DampingComesFromTheTableAtTheAmplitude) {
    const CurveTables tables = calibrated(example_texts());
    struct Case {
        double amplitude, percent;
    };
    const Case cases[] = {
        {0.00075, 5.05},            // between 0.05 % and 0.1 %
        {0.000005, 0.6285714286},   // between 0.0003 % and 0.001 %
        {0.04, 20.6},               // on the last, flat segment
        {0.1, 20.6},                // beyond the last table strain
        {0.0000002, 0.6},           // below the first input strain
    };
    for (const Case& c : cases) {
        const double a = c.amplitude;
        const ReversalMemory m = branch_from(a, 0.5 * a, -a, -0.5 * a);
        const CurveTables flat = with_damping(c.percent);
        for (double t : {0.5, 0.0, -0.7}) {
            EXPECT_NEAR(loop_branch_stress(tables, m, t * a, false, 0.5 * a),
                        loop_branch_stress(flat, m, t * a, false, 0.5 * a), 1e-9 * a)
                << "amplitude " << a << " at " << t;
        }
    }
}

TEST(LoopBranch, AboveTheMonotoneBoundTheStressOvershoots) {
    const CurveTables tables = with_damping(30.0);
    const ReversalMemory m = branch_from(0.01, 0.001, -0.01, -0.001);
    double lowest = 1.0;
    double stress = 0.001;
    for (double e = 0.0099; e > -0.01; e -= 0.0001) {
        stress = loop_branch_stress(tables, m, e, false, stress);
        lowest = std::min(lowest, stress);
    }
    EXPECT_LT(lowest, -0.001);
}
