// Titles of pictures: whole, wrapped to the picture, and only ever text.
#include <gtest/gtest.h>

#include <string>

#include "plots/plot_script.hpp"

namespace {

using dampmatch_site::gnuplot_title;

TEST(PlotTitle, WrapsAfterACommaAndKeepsEveryWord) {
    const struct {
        const char* title;
        std::size_t line_chars;
        const char* expression;
    } cases[] = {
        {"short", 40, "'short'"},
        {"Example profile, record.AT2 scaled to 0.6 g (outcrop), nonlinear", 40,
         "'Example profile,'.\"\\n\".'record.AT2 scaled to 0.6 g (outcrop),'.\"\\n\".'nonlinear'"},
        {"Darendeli: PI 30 %, OCR 1, σm 100 kPa, 1 Hz, N 10", 30,
         "'Darendeli: PI 30 %, OCR 1,'.\"\\n\".'σm 100 kPa, 1 Hz, N 10'"},
        {"abcdefghij", 4, "'abcd'.\"\\n\".'efgh'.\"\\n\".'ij'"},
        {"it's `x` $y", 40, "'it_s _x_ _y'"},
        {"", 10, "''"},
    };
    for (const auto& c : cases) EXPECT_EQ(gnuplot_title(c.title, c.line_chars), c.expression) << c.title;
}

}  // namespace
