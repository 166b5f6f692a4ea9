// --plot writes a real picture: a PNG of the expected size that decodes and
// holds more than a background colour; the file name never reaches gnuplot.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct PngSummary {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t distinct_colours;
    double share_not_background;  // pixels unlike the top-left one
};

// Checks the signature and the IHDR chunk by hand, then decodes with libpng.
PngSummary inspect_png(const std::string& path) {
    const std::string bytes = read_file(path);
    EXPECT_GE(bytes.size(), 33u);
    if (bytes.size() < 33) return {};
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(big_endian(bytes, 8), 13u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    PngSummary summary{big_endian(bytes, 16), big_endian(bytes, 20), 0, 0};

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, summary.width);
    EXPECT_EQ(image.height, summary.height);
    std::set<std::uint32_t> colours;
    std::size_t unlike = 0;
    const std::size_t count = pixels.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = &pixels[3 * i];
        colours.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        if (std::memcmp(p, pixels.data(), 3) != 0) ++unlike;
    }
    summary.distinct_colours = colours.size();
    summary.share_not_background = count ? static_cast<double>(unlike) / count : 0;
    return summary;
}

struct PlotCase {
    const char* name;
    std::vector<std::string> args;
    std::uint32_t width;
    std::uint32_t height;
};

void PrintTo(const PlotCase& c, std::ostream* os) { *os << c.name; }

class PlotFile : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotFile, IsADecodablePngOfTheExpectedSizeWithADrawing) {
    const std::string dir = make_temp_directory();
    std::vector<std::string> args = GetParam().args;
    args.push_back("--plot");
    args.push_back(dir + "/plot.png");
    const CommandResult result = run_dampmatch(args);
    ASSERT_EQ(result.status, 0) << result.err;
    const PngSummary png = inspect_png(dir + "/plot.png");
    EXPECT_EQ(png.width, GetParam().width);
    EXPECT_EQ(png.height, GetParam().height);
    EXPECT_GT(png.distinct_colours, 4u);
    EXPECT_GT(png.share_not_background, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PlotFile,
    testing::Values(PlotCase{"Curves", {"curves"}, 1200, 560},
                    PlotCase{"Loops", {"loops", "--amplitudes", "0.01,0.1,1"}, 1000, 700}),
    [](const testing::TestParamInfo<PlotCase>& info) { return std::string(info.param.name); });

TEST(PlotFileName, IsWrittenAsGivenEvenWhenGnuplotWouldReadItAsACommand) {
    // To gnuplot a leading '|' opens a pipe to a shell command, quotes end a
    // string and a newline ends a command.
    for (const std::string name : {"|touch injected.png", "it's \"quoted\".png", "two\nlines.png"}) {
        const std::string dir = make_temp_directory();
        const CommandResult result = run_dampmatch({"curves", "--plot", name}, dir);
        ASSERT_EQ(result.status, 0) << name << ": " << result.err;
        struct stat info {};
        EXPECT_NE(::stat((dir + "/injected").c_str(), &info), 0) << name;
        EXPECT_GT(inspect_png(dir + "/" + name).distinct_colours, 4u) << name;
    }
}

TEST(PlotFileName, CurveSetNamesTitleThePictureWithoutReachingGnuplotAsCommands) {
    // The curve set's name goes into the script as the title: backquotes run
    // a shell there, quotes end the string, '@' expands a macro.
    const std::string dir = make_temp_directory();
    const std::string name = "sand `touch injected` '@x\".csv";
    std::ofstream(dir + "/" + name) << read_file(fixture("example_rows.csv"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"curves", name, "--plot", "c.png"},
          std::vector<std::string>{"loops", name, "--amplitudes", "0.1", "--plot", "l.png"}}) {
        const CommandResult result = run_dampmatch(args, dir);
        ASSERT_EQ(result.status, 0) << result.err;
        struct stat info {};
        EXPECT_NE(::stat((dir + "/injected").c_str(), &info), 0) << args[0];
    }
    EXPECT_GT(inspect_png(dir + "/c.png").distinct_colours, 4u);
    EXPECT_GT(inspect_png(dir + "/l.png").distinct_colours, 4u);
}

TEST(PlotFileName, IsCheckedBeforeAnyComputation) {
    for (const char* plot : {"no/such/dir/c.png", "c.pdf"}) {
        const CommandResult result = run_dampmatch({"curves", "--plot", plot});
        EXPECT_EQ(result.status, 2) << plot;
        EXPECT_EQ(result.out, "") << plot << ": the table was computed before the plot path was refused";
    }
}

}  // namespace
