// Motion files as users bring them: PEER records with either header, time and
// acceleration columns, one column with the step given; and the files that
// must stop a run with one line naming the file, the line and the value.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "motion/motion_reading.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

// Writes the text under the test's temporary directory and returns the path.
std::string motion_file(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::string peer_title = "PEER NGA STRONG MOTION DATABASE RECORD\nTEST EVENT, STATION 90\n"
                               "ACCELERATION TIME SERIES IN UNITS OF G\n";

struct GoodCase {
    const char* name;
    std::string text;
    std::optional<double> dt_s;
    double expected_dt_s;
    std::vector<double> expected_g;
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

const GoodCase good_cases[] = {
    {"PeerKeyedHeader", peer_title + "NPTS=    5, DT=   .0100 SEC\n  .1E-02  -.2E-02  .3E-02\n 0.004 -0.005\n",
     std::nullopt, 0.01, {0.001, -0.002, 0.003, 0.004, -0.005}},
    {"PeerPositionalHeader", peer_title + "5    0.0050    NPTS, DT\n0.1 0.2 0.3 0.4 0.5\n", std::nullopt, 0.005,
     {0.1, 0.2, 0.3, 0.4, 0.5}},
    {"PeerWithCrlfBomAndBlankLines",
     "\xEF\xBB\xBF" "TITLE\r\n\r\nUNITS OF G\r\nNPTS=3, DT=0.02 SEC\r\n\r\n0.1\r\n  \r\n0.2 0.3\r\n", std::nullopt,
     0.02, {0.1, 0.2, 0.3}},
    {"PeerWithAgreeingStep", peer_title + "NPTS= 2, DT= .0100 SEC\n1 2\n", 0.01, 0.01, {1, 2}},
    {"TwoColumns", "0.000 0.00\n0.005 0.01\n0.010 -0.02\n0.015 0.03\n", std::nullopt, 0.005, {0, 0.01, -0.02, 0.03}},
    {"TwoColumnsCsvWithNamesAndComments", "# recorded at the surface\ntime_s,accel_g\n10.00,0.1\n10.01,0.2\n\n,,\n10.02,0.3\n",
     std::nullopt, 0.01, {0.1, 0.2, 0.3}},
    {"TwoColumnsWithinTolerance", "0 1\n0.01 2\n0.0200000001 3\n", std::nullopt, 0.01000000005, {1, 2, 3}},
    {"OneColumnWithStep", "\xEF\xBB\xBF" "0.1\r\n-0.2\r\n0.3\r\n", 0.01, 0.01, {0.1, -0.2, 0.3}},
};

class GoodMotionFile : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodMotionFile, ReadsEveryAccelerationAtItsStep) {
    const GoodCase& c = GetParam();
    const std::string path = motion_file(std::string(c.name) + ".txt", c.text);
    const Motion motion = read_motion_file(path, c.dt_s);
    EXPECT_NEAR(motion.dt_s, c.expected_dt_s, 1e-12 * c.expected_dt_s);
    ASSERT_EQ(motion.accel_g.size(), c.expected_g.size());
    for (std::size_t i = 0; i < c.expected_g.size(); ++i) EXPECT_DOUBLE_EQ(motion.accel_g[i], c.expected_g[i]) << i;
    EXPECT_EQ(motion.name, std::string(c.name) + ".txt");
    EXPECT_EQ(motion.scale, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodMotionFile, testing::ValuesIn(good_cases),
                         [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string text;
    std::optional<double> dt_s;
    const char* message;  // after "PATH"
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

const BadCase bad_cases[] = {
    {"PeerTooFewPoints", peer_title + "NPTS=    4, DT=   .0100 SEC\n0.1 0.2 0.3\n", std::nullopt,
     ":4: 'NPTS=    4, DT=   .0100 SEC' gives NPTS 4 but the file holds 3 accelerations"},
    {"PeerTooManyPoints", peer_title + "2    0.0100    NPTS, DT\n0.1 0.2 0.3\n", std::nullopt,
     ":4: '2    0.0100    NPTS, DT' gives NPTS 2 but the file holds 3 accelerations"},
    {"PeerHugeCount", peer_title + "NPTS= 1000000000000, DT= .01 SEC\n0.1\n", std::nullopt,
     ":4: 'NPTS= 1000000000000, DT= .01 SEC' gives NPTS 1e+12 but the file holds 1 accelerations"},
    {"PeerUnreadableHeader", peer_title + "NPTS= many, DT= .01 SEC\n0.1\n", std::nullopt,
     ":4: 'NPTS= many, DT= .01 SEC' is not a header of the form 'NPTS= 4096, DT= .0100 SEC' or "
     "'4096 0.0100 NPTS, DT'"},
    {"PeerZeroStep", peer_title + "NPTS= 1, DT= 0 SEC\n0.1\n", std::nullopt,
     ":4: 'NPTS= 1, DT= 0 SEC' is not a header of the form 'NPTS= 4096, DT= .0100 SEC' or '4096 0.0100 NPTS, DT'"},
    {"PeerTextInData", peer_title + "NPTS= 3, DT= .01 SEC\n0.1 0.2\n0.3O\n", std::nullopt,
     ":6: '0.3O' is not a number (acceleration in g)"},
    {"PeerStepDisagrees", peer_title + "NPTS= 1, DT= .01 SEC\n0.1\n", 0.02,
     ": time step --dt 0.02 disagrees with the file's step of 0.01 s"},
    {"VaryingStep", "0.00 0.1\n0.01 0.2\n0.02 0.3\n0.04 0.4\n", std::nullopt,
     ":4: time '0.04' is 0.02 s after the one before; the step so far is 0.01 s"},
    {"TimeGoingBack", "1.0 0.1\n0.9 0.2\n", std::nullopt, ":2: time '0.9' does not follow 1 s"},
    // Two finite times whose difference is not.
    {"StepBeyondAnyNumber", "-1e308 0.1\n1e308 0.2\n", std::nullopt, ":2: time '1e308' does not follow -1e+308 s"},
    {"TextInTimeColumn", "0.00 0.1\nabc 0.2\n", std::nullopt, ":2: 'abc' is not a number (time in s)"},
    {"BinaryBytesEscaped", "0.1\n\x89PNG\x01\n", 0.01, ":2: '\\x89PNG\\x01' is not a number (acceleration in g)"},
    {"ColumnCountChanges", "0.00 0.1\n0.01\n", std::nullopt, ":2: '0.01' has 1 values where the lines before have 2"},
    {"ThreeColumns", "0 0.1 0.2\n", std::nullopt,
     ":1: '0 0.1 0.2' has 3 values; a motion file has one column (acceleration in g) or two (time in s, "
     "acceleration in g)"},
    {"OneColumnWithoutStep", "0.1\n0.2\n", std::nullopt, ": one column of accelerations needs the time step (--dt)"},
    {"StepNotPositive", "0.1\n0.2\n", -0.01, ": time step --dt -0.01 must be positive"},
    {"OneRowOfTwoColumns", "0 0.1\n", std::nullopt, ": one row of time and acceleration gives no time step"},
    {"Empty", "", 0.01, ": no accelerations in the motion file"},
    {"OnlyBlankLines", "\xEF\xBB\xBF\r\n  \r\n", 0.01, ": no accelerations in the motion file"},
};

class BadMotionFile : public testing::TestWithParam<BadCase> {};

TEST_P(BadMotionFile, StopsWithOneLineNamingFileLineAndValue) {
    const BadCase& c = GetParam();
    const std::string path = motion_file(std::string(c.name) + ".txt", c.text);
    try {
        read_motion_file(path, c.dt_s);
        FAIL() << "read without complaint";
    } catch (const InputError& error) {
        EXPECT_EQ(std::string(error.what()), path + c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadMotionFile, testing::ValuesIn(bad_cases),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(MotionFile, MissingFileIsNamed) {
    const std::string path = testing::TempDir() + "no_such_motion.at2";
    EXPECT_THROW(
        {
            try {
                read_motion_file(path, std::nullopt);
            } catch (const InputError& error) {
                EXPECT_EQ(std::string(error.what()), path + ": cannot open the motion file");
                throw;
            }
        },
        InputError);
}

TEST(ScaleToPga, GivesTheRequestedPeakAndRecordsTheFactor) {
    Motion motion{"m", 0.01, {0.1, -0.4, 0.2}, 1.0};
    scale_to_pga(motion, 0.2);
    EXPECT_DOUBLE_EQ(peak_abs(motion.accel_g), 0.2);
    EXPECT_DOUBLE_EQ(motion.accel_g[0], 0.05);
    EXPECT_DOUBLE_EQ(motion.scale, 0.5);
    scale_to_pga(motion, 0.4);
    EXPECT_DOUBLE_EQ(motion.scale, 1.0);
}

TEST(ScaleToPga, RefusesPeaksItCannotGive) {
    Motion motion{"m", 0.01, {0.1, -0.4}, 1.0};
    EXPECT_THROW(scale_to_pga(motion, 0.0), InputError);
    EXPECT_THROW(scale_to_pga(motion, -0.1), InputError);
    Motion zeros{"quiet.txt", 0.01, {0.0, 0.0}, 1.0};
    EXPECT_THROW(scale_to_pga(zeros, 0.1), InputError);
}

}  // namespace
}  // namespace dampmatch_site
