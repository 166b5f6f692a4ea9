#include <gtest/gtest.h>

#include <cmath>

#include "calibration/clamped_spline.hpp"
#include "curve_set_fixture.hpp"

namespace {

void expect_tail_invariants(const CurveTables& t) {
    const std::size_t n = t.strain_table.size();
    ASSERT_EQ(t.stress_table.size(), n);
    ASSERT_EQ(t.damping_table.size(), n);
    ASSERT_EQ(t.spline_coeffs.size(), n);
    EXPECT_EQ(t.strain_table[n - 1], t.strain_table[n - 2] + t.strain_table[n - 2]);
    EXPECT_EQ(t.stress_table[n - 1], t.stress_table[n - 2]);
    EXPECT_EQ(t.damping_table[n - 1], t.damping_table[n - 2]);
}

std::vector<std::string> with_first_strain(const char* text) {
    std::vector<std::string> texts = example_texts();
    texts[0] = text;
    return texts;
}

}  // namespace

TEST(LayerCalibration, WorkedExampleTables) {
    const CurveTables t = calibrated(example_texts());
    ASSERT_EQ(t.strain_table.size(), 17u);
    expect_tail_invariants(t);
    const double strain[] = {0, 0.0001, 0.0003, 0.001, 0.003, 0.01, 0.02, 0.03, 0.05,
                             0.1, 0.2, 0.3, 0.5, 1, 2, 3, 6};
    const double ratio[] = {1, 1, 1, 0.99, 0.97, 0.92, 0.86, 0.81, 0.73,
                            0.6, 0.45, 0.36, 0.26, 0.16, 0.09, 0.065, 0.0325};
    const double damping[] = {0.6, 0.6, 0.6, 0.7, 0.9, 1.5, 2.2, 2.9, 4,
                              6.1, 8.9, 10.8, 13.2, 16.4, 19.3, 20.6, 20.6};
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(t.strain_table[i], strain[i]) << i;
        EXPECT_NEAR(t.stress_table[i], strain[i] * 0.01 * ratio[i], 1e-18) << i;
        EXPECT_EQ(t.damping_table[i], damping[i]) << i;
        EXPECT_EQ(t.knots[i], t.strain_table[i] * 0.01) << i;
    }
    EXPECT_EQ(t.stress_table[0], 0.0);
    EXPECT_EQ(t.stress_table[3], (0.001 * 0.01) * 0.99) << "multiplied in this order";
    EXPECT_EQ(t.stress_table[16], t.stress_table[15]);
    EXPECT_EQ(t.spline_coeffs, build_clamped_spline(t.knots, t.stress_table, 1.0, 0.0));
}

TEST(LayerCalibration, ZeroStrainPointOnlyForAPositiveFirstStrain) {
    struct Case {
        const char* first_strain;
        std::size_t n;
    };
    const Case cases[] = {{"0.0001", 17}, {"0", 16}, {"-0.0001", 16}, {"nan", 16}, {"abc", 16}};
    for (const Case& c : cases) {
        const CurveTables t = calibrated(with_first_strain(c.first_strain));
        EXPECT_EQ(t.strain_table.size(), c.n) << c.first_strain;
        expect_tail_invariants(t);
        if (c.n == 17) {
            EXPECT_EQ(t.damping_table[0], t.damping_table[1]) << c.first_strain;
        } else {
            EXPECT_EQ(t.damping_table[0], 0.6) << "the user's first point stays first";
        }
    }
    const CurveTables zero = calibrated(with_first_strain("0"));
    EXPECT_EQ(zero.stress_table[0], 0.0) << "whatever MR1 is";
    EXPECT_LT(calibrated(with_first_strain("-0.0001")).stress_table[0], 0.0);
    EXPECT_TRUE(std::isnan(calibrated(with_first_strain("nan")).stress_table[0]));
}

TEST(LayerCalibration, StartsWithTheSlopeOfGmax) {
    for (const char* first : {"0.0001", "0"}) {
        const CurveTables t = calibrated(with_first_strain(first));
        const double h = 1e-12;
        const double slope = (eval_spline(t.spline_coeffs, t.knots, t.stress_table, t.knots[0] + h) -
                              t.stress_table[0]) / h;
        EXPECT_NEAR(slope, 1.0, 1e-6) << first;
    }
}

TEST(LayerCalibration, ExtraTextsAreIgnoredAndShortListsGiveNaN) {
    std::vector<std::string> longer = example_texts();
    longer.push_back("123");
    const CurveTables a = calibrated(example_texts());
    const CurveTables b = calibrated(longer);
    EXPECT_EQ(a.strain_table, b.strain_table);
    EXPECT_EQ(a.stress_table, b.stress_table);
    EXPECT_EQ(a.damping_table, b.damping_table);
    EXPECT_EQ(a.spline_coeffs, b.spline_coeffs);

    for (std::size_t count : {0u, 1u, 44u}) {
        std::vector<std::string> shorter = example_texts();
        shorter.resize(count);
        const CurveTables t = calibrated(shorter);
        ASSERT_EQ(t.strain_table.size(), 16u) << count;
        for (std::size_t i = 0; i < 16; ++i) {
            EXPECT_TRUE(std::isnan(t.strain_table[i]) && std::isnan(t.stress_table[i]) &&
                        std::isnan(t.damping_table[i]))
                << count << " texts, entry " << i;
        }
    }
}

TEST(LayerCalibration, StrainsOutOfOrderAreKeptAsGiven) {
    std::vector<std::string> texts = example_texts();
    std::swap(texts[3], texts[4]);
    texts[7] = texts[6];
    const CurveTables t = calibrated(texts);
    EXPECT_EQ(t.strain_table[4], 0.01);
    EXPECT_EQ(t.strain_table[5], 0.003);
    EXPECT_EQ(t.strain_table[7], t.strain_table[8]);
    EXPECT_EQ(t.spline_coeffs.size(), 17u);
}
