#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hysteresis/ridders_root.hpp"

namespace {

// Wraps a residual and counts how often the finder evaluates it.
struct Counted {
    std::function<double(double)> f;
    int* count;
    double operator()(double x) const {
        ++*count;
        return f(x);
    }
};

struct RootCase {
    const char* name;
    std::function<double(double)> f;
    double x1, x2, tol;
    double expected;
    int evaluations;
};

}  // namespace

TEST(RiddersRoot, ExitsAndEvaluationCounts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RootCase cases[] = {
        {"first end already within tolerance", [](double x) { return x; }, 0.0, 1e-30, 1e-25, 0.0, 2},
        {"both ends within tolerance: the first wins", [](double) { return 0.0; }, 3.0, 4.0, 1e-25, 3.0, 2},
        {"only the second end within tolerance", [](double x) { return x - 0.5; }, 0.0, 0.5, 1e-25, 0.5, 2},
        {"midpoint is an exact root", [](double x) { return x - 0.5; }, 0.0, 1.0, 1e-25, 0.5, 3},
        {"equal end residuals stop at the degenerate step", [](double x) { return x * x - 1.0; }, -2.0, 2.0,
         1e-25, -2.0, 3},
        {"q = 0 stops before the new estimate", [](double x) { return std::pow(2.0, x); }, 0.0, 2.0, 1e-25,
         0.0, 3},
        {"no sign change runs to the iteration limit", [](double x) { return x * x + 1.0; }, 0.0, 1.0, 1e-25,
         nan, 120},
        {"NaN at the first end", [nan](double x) { return x == 1.0 ? nan : x; }, 1.0, 2.0, 1e-25, 1.0, 2},
        {"NaN at the second end alone returns the first", [nan](double x) { return x == 2.0 ? nan : x - 5.0; },
         1.0, 2.0, 1e-25, 1.0, 2},
    };
    for (const RootCase& c : cases) {
        int count = 0;
        const double root = ridders_root(c.x1, c.x2, Counted{c.f, &count}, c.tol);
        if (!std::isnan(c.expected)) EXPECT_EQ(root, c.expected) << c.name;
        EXPECT_EQ(count, c.evaluations) << c.name;
    }
}

TEST(RiddersRoot, CubeRootOfTwoInEitherEndOrder) {
    const auto cube = [](double x) { return x * x * x - 2.0; };
    for (const auto& [x1, x2] : {std::pair{0.0, 2.0}, std::pair{2.0, 0.0}}) {
        int loose = 0;
        const double coarse = ridders_root(x1, x2, Counted{cube, &loose}, 1e-6);
        EXPECT_NEAR(coarse, 1.25992109, 5e-9);
        EXPECT_EQ(loose, 8);

        int tight = 0;
        const double fine = ridders_root(x1, x2, Counted{cube, &tight}, 1e-25);
        EXPECT_EQ(fine * fine * fine - 2.0, 0.0);
        EXPECT_EQ(fine, 0x1.428a2f98d728bp+0) << "the double nearest to the cube root of 2 (libm's cbrt may miss it by one)";
        EXPECT_EQ(tight, 14);
    }
}

TEST(RiddersRoot, NoSignChangeReturnsAnEvaluatedPoint) {
    std::vector<double> seen;
    const double root = ridders_root(0.0, 1.0, [&seen](double x) {
        seen.push_back(x);
        return x * x + 1.0;
    }, 1e-25);
    EXPECT_NE(std::find(seen.begin(), seen.end(), root), seen.end());
}

TEST(RiddersRoot, EmptyCallableThrowsBeforeAnyEvaluation) {
    EXPECT_THROW(ridders_root(0.0, 1.0, std::function<double(double)>{}, 1e-25), std::bad_function_call);
}
