#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "calibration/clamped_spline.hpp"
#include "calibration/interval_search.hpp"
#include "calibration/linear_lookup.hpp"
#include "calibration/sign_of.hpp"
#include "calibration/tridiagonal_solve.hpp"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// First and second derivative of the spline on interval i at offset t.
double slope_at(const std::vector<double>& c, const std::vector<double>& x,
                const std::vector<double>& y, std::size_t i, double t) {
    const double h = x[i + 1] - x[i];
    const double d = (c[i + 1] - c[i]) / (3.0 * h);
    const double b = (y[i + 1] - y[i]) / h - h * c[i] - d * h * h;
    return b + 2.0 * c[i] * t + 3.0 * d * t * t;
}
double curvature_at(const std::vector<double>& c, const std::vector<double>& x, std::size_t i, double t) {
    const double h = x[i + 1] - x[i];
    const double d = (c[i + 1] - c[i]) / (3.0 * h);
    return 2.0 * c[i] + 6.0 * d * t;
}
}  // namespace

TEST(SignOf, GivesPlusMinusOneAndZeroForBothZerosAndNaN) {
    EXPECT_EQ(sign_of(2.5), 1);
    EXPECT_EQ(sign_of(-1e-300), -1);
    EXPECT_EQ(sign_of(0.0), 0);
    EXPECT_EQ(sign_of(-0.0), 0);
    EXPECT_EQ(sign_of(kNaN), 0);
    EXPECT_EQ(sign_of(-kInf), -1);
}

TEST(TridiagonalSolve, ThreeKnotBackboneSystemAndSingleEquation) {
    const std::vector<double> u = solve_tridiagonal({0, 0.001, 0.009}, {0.002, 0.02, 0.018},
                                                    {0.001, 0.009, 0}, {-0.6, -2.0, -0.4});
    ASSERT_EQ(u.size(), 3u);
    EXPECT_NEAR(u[0], -250.0, 1e-9);
    EXPECT_NEAR(u[1], -100.0, 1e-9);
    EXPECT_NEAR(u[2], 250.0 / 9.0, 1e-9);
    EXPECT_EQ(solve_tridiagonal({7}, {4}, {9}, {3})[0], 0.75);
}

TEST(ClampedSpline, WorkedThreeKnotExample) {
    const std::vector<double> x = {0, 0.001, 0.01};
    const std::vector<double> y = {0, 0.0008, 0.002};
    const std::vector<double> c = build_clamped_spline(x, y, 1.0, 0.0);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], -250.0, 1e-9);
    EXPECT_NEAR(c[1], -100.0, 1e-9);
    EXPECT_NEAR(c[2], 250.0 / 9.0, 1e-9);
    EXPECT_NEAR(eval_spline(c, x, y, 0.0005), 0.00044375, 1e-15);
    EXPECT_NEAR(eval_spline(c, x, y, 0.005), 0.00210288, 1e-8);
    EXPECT_NEAR(slope_at(c, x, y, 1, 0.009), 0.0, 1e-9);
    EXPECT_EQ(eval_spline(c, x, y, -0.001), 0.0);
    EXPECT_EQ(eval_spline(c, x, y, 0.001), 0.0008);
}

TEST(ClampedSpline, TwoKnotHermiteSegment) {
    const std::vector<double> x = {0, 1};
    const std::vector<double> y = {0, 1};
    const std::vector<double> c = build_clamped_spline(x, y, 1.0, 0.0);
    EXPECT_EQ(c, (std::vector<double>{1.0, -2.0}));
    EXPECT_EQ(eval_spline(c, x, y, 0.5), 0.625);
    EXPECT_EQ(eval_spline(c, x, y, 0.25), 0.296875);
    EXPECT_NEAR(slope_at(c, x, y, 0, 1.0), 0.0, 1e-15);
}

TEST(ClampedSpline, EndSlopesHoldAndInteriorKnotsAreSmooth) {
    const std::vector<double> x = {0, 0.3, 0.5, 1.4, 2.0, 3.7};
    const std::vector<double> y = {0, 0.25, 0.4, 0.7, 0.75, 0.9};
    const std::vector<double> c = build_clamped_spline(x, y, 0.9, -0.2);
    EXPECT_NEAR(slope_at(c, x, y, 0, 0.0), 0.9, 1e-12);
    EXPECT_NEAR(slope_at(c, x, y, 4, x[5] - x[4]), -0.2, 1e-12);
    for (std::size_t k = 1; k + 1 < x.size(); ++k) {
        const double left = x[k] - x[k - 1];
        EXPECT_NEAR(eval_spline(c, x, y, x[k]), y[k], 0.0) << "knot " << k;
        EXPECT_NEAR(slope_at(c, x, y, k - 1, left), slope_at(c, x, y, k, 0.0), 1e-12) << "knot " << k;
        EXPECT_NEAR(curvature_at(c, x, k - 1, left), curvature_at(c, x, k, 0.0), 1e-10) << "knot " << k;
    }
}

TEST(ClampedSpline, EqualAdjacentKnotsGiveNonFiniteCoefficients) {
    const std::vector<double> c = build_clamped_spline({0, 1, 1, 2}, {0, 1, 1, 2}, 1.0, 0.0);
    bool any_non_finite = false;
    for (double v : c) any_non_finite = any_non_finite || !std::isfinite(v);
    EXPECT_TRUE(any_non_finite);
}

TEST(ClampedSpline, OutsideTheKnotsFlatAndNaNPropagates) {
    const std::vector<double> x = {0, 1};
    const std::vector<double> y = {0.5, 1};
    const std::vector<double> c = build_clamped_spline(x, y, 1.0, 0.0);
    EXPECT_EQ(eval_spline(c, x, y, -3.0), 0.5);
    EXPECT_EQ(eval_spline(c, x, y, 0.0), 0.5);
    EXPECT_EQ(eval_spline(c, x, y, 1.0), 1.0);
    EXPECT_EQ(eval_spline(c, x, y, kInf), 1.0);
    EXPECT_TRUE(std::isnan(eval_spline(c, x, y, kNaN)));
}

struct LookupCase {
    std::vector<double> points, values;
    double at, expected;
};

TEST(LinearLookup, TableOfCases) {
    const std::vector<double> p = {0, 0.1, 1, 2};
    const std::vector<double> v = {1, 2, 6, 10};
    const std::vector<double> rp = {0, 1, 1, 2};
    const std::vector<double> rv = {0, 5, 7, 9};
    const LookupCase cases[] = {
        {p, v, -0.5, 1},  {p, v, 0.05, 1.5}, {p, v, 0.55, 4},  {p, v, 1, 6},   {p, v, 1.5, 8},
        {p, v, 0, 1},     {p, v, 2, 10},     {p, v, 7, 10},    {p, v, kInf, 10},
        {rp, rv, 1, 7},   {rp, rv, 0.5, 2.5}, {rp, rv, 1.5, 8},  // repeated point: interval after it
        {{3}, {4}, 3, 4}, {{3}, {4}, 9, 4},   {{3}, {4}, 1, 4},   // one-point table
    };
    for (const LookupCase& c : cases) {
        EXPECT_NEAR(interp_linear(c.points, c.values, c.at), c.expected, 1e-12) << "at " << c.at;
    }
    EXPECT_TRUE(std::isnan(interp_linear(p, v, kNaN)));
}

TEST(IntervalSearch, CountingFindsTheScannedIntervalAndRefusesTablesItCannotCount) {
    // Repeated points, a negative first point, 17 points as the longest
    // calibrated table has.
    const std::vector<double> p = {-1, 0, 0.5, 0.5, 0.5, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const IntervalCounter counter = make_interval_counter(p.data(), p.size());
    ASSERT_TRUE(counter.usable);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        for (const double x : {p[i], std::nextafter(p[i + 1], -kInf), 0.5 * (p[i] + p[i + 1])}) {
            if (!(x < p.back())) continue;
            EXPECT_EQ(count_interval(counter, x), find_interval(p.data(), p.size(), x).index) << x;
        }
    }
    EXPECT_FALSE(make_interval_counter(std::vector<double>{0, 2, 1, 3}.data(), 4).usable) << "decreasing";
    EXPECT_FALSE(make_interval_counter(std::vector<double>{0, kNaN, 3}.data(), 3).usable) << "NaN";
    EXPECT_FALSE(make_interval_counter(std::vector<double>(19, 0.0).data(), 19).usable) << "too long";
}

TEST(ClampedSpline, IntervalsFormedOnceEvaluateToTheSameBits) {
    const std::vector<double> x = {0, 1e-6, 3e-6, 1e-5, 3e-5, 1e-4, 3e-4, 1e-3, 3e-3, 0.01};
    std::vector<double> y;
    for (double v : x) y.push_back(v / (1.0 + v / 1e-3));
    const std::vector<double> c = build_clamped_spline(x, y, 1.0, 0.0);
    const std::vector<SplineInterval> pieces = spline_intervals(c, x, y);
    ASSERT_EQ(pieces.size(), x.size() - 1);
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        for (int k = 0; k < 16; ++k) {
            const double at = x[i] + (x[i + 1] - x[i]) * k / 16.0;
            const double fresh = eval_spline(c, x, y, at);
            const double formed = eval_interval(pieces[i], at);
            EXPECT_EQ(std::memcmp(&fresh, &formed, sizeof fresh), 0) << at;
        }
    }
}
