// Numbers in CSV files and messages: plain for ordinary magnitudes, and always
// the same double when read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "common/number_text.hpp"

namespace {

using dampmatch_site::number_text;

TEST(NumberText, WritesOrdinaryMagnitudesWithoutAnExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {10, "10"},
        {50, "50"},
        {-50, "-50"},
        {0, "0"},
        {2.4, "2.4"},
        {0.0025, "0.0025"},
        {1.6000000000000003, "1.6000000000000003"},  // a different double than 1.6: it keeps its digits
        {0.00001, "0.00001"},
        {123456789, "123456789"},
        {123456789012, "1.23456789012e+11"},
        {1e-12, "1e-12"},
        {-3.5e-7, "-3.5e-07"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

TEST(NumberText, ReadsBackAsTheSameDouble) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-320, 308);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const std::string text = number_text(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
    const double extremes[] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                               std::numeric_limits<double>::denorm_min(), 1e9, 999999999.9999999, 1e-5,
                               9.999999999999999e-6};
    for (double value : extremes) EXPECT_EQ(std::strtod(number_text(value).c_str(), nullptr), value) << value;
}

TEST(NumberText, RoundsToSignificantDigitsForMessages) {
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {50, 1, "50"},
        {0.0735219, 4, "0.07352"},
        {3e10, 4, "3e+10"},
        {6e5, 4, "600000"},
        {2.4000000000000004, 4, "2.4"},
        {123456, 2, "120000"},
        {1.23456e-9, 3, "1.23e-09"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value, c.digits), c.text) << c.value;
}

}  // namespace
