// Files as engineers really have them, exported from spreadsheets and lab
// reports: every command ends with the expected exit status and names the
// cause, and none crashes or takes a unit mistake in silence.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "command_runner.hpp"

namespace {

struct FileCase {
    const char* name;
    std::vector<std::string> args;  // run in the fixture directory
    int status;
    const char* fragment;  // text that standard output or standard error must hold
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase file_cases[] = {
    // Lines of separators only, as spreadsheets save empty rows, once crashed every reader.
    {"EmptyRowsCheck", {"check", "spreadsheet_empty_rows.csv"}, 0, "spreadsheet_empty_rows.csv: 0 errors, 0 warnings"},
    {"EmptyRowsCurves", {"curves", "spreadsheet_empty_rows.csv", "--between", "0", "--steps", "40"}, 0, "model G/Gmax"},
    {"EmptyRowsLoops", {"loops", "spreadsheet_empty_rows.csv", "--amplitudes", "0.1"}, 0, "secant G/Gmax"},
    {"EmptyRowsDrive", {"drive", "spreadsheet_empty_rows.csv", "--strains", "history_empty_rows.csv"}, 0,
     "0.002,"},
    {"SemicolonEmptyRowsCheck", {"check", "spreadsheet_empty_rows_semicolon.csv"}, 0,
     "spreadsheet_empty_rows_semicolon.csv: 0 errors, 0 warnings"},

    // Read as they are meant.
    {"CrlfAndByteOrderMark", {"check", "crlf_bom.csv"}, 0, "crlf_bom.csv: 0 errors, 0 warnings"},
    {"ByteOrderMarkWithoutHeader", {"check", "bom_without_header.csv"}, 0, "bom_without_header.csv: 0 errors, 0 warnings"},
    {"DecimalCommasWithSemicolons", {"check", "decimal_comma_semicolon.csv"}, 0,
     "decimal_comma_semicolon.csv: 0 errors, 0 warnings"},
    {"QuotedFields", {"check", "quoted_fields.csv"}, 0, "quoted_fields.csv: 0 errors, 0 warnings"},
    {"HeaderWithUnitsAndANumber", {"check", "spaced_header.txt"}, 0, "spaced_header.txt: 0 errors, 0 warnings"},
    {"ColumnsNamedOutOfOrder", {"check", "columns_named_out_of_order.csv"}, 0,
     "columns_named_out_of_order.csv: 0 errors, 0 warnings"},
    {"HistoryWithByteOrderMark", {"drive", "--strains", "history_bom.txt"}, 0, "strain_ratio,stress\n0,0\n0.0005,"},
    {"HistoryStrainBeforeTime", {"drive", "--strains", "history_strain_time.csv"}, 0, "strain_ratio,stress\n0,0\n0.0005,"},

    // Refused, naming the line and the likely cause.
    {"DecimalCommasWithCommas", {"check", "decimal_comma_comma.csv"}, 1, "decimal_comma_comma.csv:2: error: '0,0001,1,0,6': decimal commas?"},
    {"DecimalCommasWithCommasLoops", {"loops", "decimal_comma_comma.csv", "--amplitudes", "0.1"}, 2, "decimal commas?"},
    {"ExtraColumn", {"check", "extra_column.csv"}, 1, "extra_column.csv:10: error: 4 fields, the file's rows have 3 (extra column?)"},
    {"ExtraColumnDrive", {"drive", "extra_column.csv", "--strains", "history_strains.txt"}, 2,
     "dampmatch: extra_column.csv:10: 4 fields, the file's rows have 3 (extra column?)"},
    {"TitleLine", {"curves", "title_line.csv"}, 2, "title_line.csv:2: 'strain %,G/Gmax,damping %' is a second line of names after line 1 (title line? only one header line is allowed)"},
    {"Utf16", {"check", "utf16.csv"}, 2, "dampmatch: utf16.csv: is UTF-16 text (little-endian)"},
    {"Utf16History", {"drive", "--strains", "utf16.csv"}, 2, "UTF-16"},
    {"HistoryNotAvailable", {"drive", "--strains", "history_not_available.txt"}, 2,
     "dampmatch: history_not_available.txt:5: '#N/A' is a spreadsheet error value, not a number"},
    {"LabTableOfTwentyRows", {"curves", "lab_twenty_rows.csv"}, 2,
     "lab_twenty_rows.csv:17: row 16: 20 rows, a curve set has 15 (a lab table? dampmatch make-curves --from FILE"},
    {"LabTableResampled", {"make-curves", "--from", "lab_twenty_rows.csv"}, 0, "strain_percent,g_gmax,damping_percent\n0.0001,0.9988,0.63\n"},

    // Unit mistakes: never in silence.
    {"DecimalStrains", {"check", "decimal_strains.csv"}, 0,
     "decimal_strains.csv:16: warning: row 15: the largest strain is 0.03 %: strains look like plain ratios; the table takes percent"},
    {"DecimalStrainsLoops", {"loops", "decimal_strains.csv", "--amplitudes", "0.01"}, 0, "strains look like plain ratios"},
    {"FractionalDamping", {"check", "fractional_damping.csv"}, 0,
     "fractional_damping.csv:16: warning: row 15: the largest damping is 0.206 % while G/Gmax falls to 0.065: damping looks like a fraction; the table takes percent"},
    {"FractionalDampingCurves", {"curves", "fractional_damping.csv", "--between", "0", "--steps", "40"}, 0,
     "damping looks like a fraction"},
    {"RatioInPercent", {"check", "ratio_in_percent.csv"}, 1,
     "ratio_in_percent.csv:2: error: row 1: G/Gmax 100 is outside (0, 1] (given in percent?)"},
    {"RatioInPercentLoops", {"loops", "ratio_in_percent.csv", "--amplitudes", "0.1"}, 1,
     "dampmatch: ratio_in_percent.csv: 15 check errors; --force runs the model on it anyway"},
    {"RatioInPercentDrive", {"drive", "ratio_in_percent.csv", "--strains", "history_strains.txt"}, 1, "(given in percent?)"},
    {"HistoryInPercent", {"drive", "--strains", "history_percent.csv"}, 0,
     "history_percent.csv:13: warning: strain 0.2 is above 0.1 as a ratio: strains look like percent"},

    // What the model makes of the table.
    {"SofteningTable", {"check", "softening_table.csv"}, 0,
     "softening_table.csv:11: warning: row 10: strain x G/Gmax = 0.05 % falls below row 9's 0.06 %"},
    {"StepTable", {"check", "step_table.csv"}, 0,
     "step_table.csv:7: warning: row 6: between rows 5 and 6 (0.01 % to 0.02 %) the model's backbone rises to G/Gmax 1.044"},
    {"StepTableAboveNextRow", {"check", "step_table.csv"}, 0,
     "the model's backbone stress rises to 0.02131 % of Gmax at 0.02539 % strain, 1.478 % above row 7's stress"},

    // Sets check rejects are refused by every command that runs the model, unless forced.
    {"NotIncreasingCurves", {"curves", "strain_not_increasing.csv"}, 1,
     "strain_not_increasing.csv:6: error: row 5: strain 0.003 % is not above the strain of row 4 (0.003 %)"},
    {"NotIncreasingLoops", {"loops", "strain_not_increasing.csv", "--amplitudes", "0.1"}, 1, "1 check error; --force"},
    {"FirstStrainZeroDrive", {"drive", "strain_not_positive.csv", "--strains", "history_strains.txt"}, 1,
     "row 1: strain 0 % is not positive"},
    {"AmplitudeBeyondTheTable", {"loops", "--amplitudes", "0.1,5"}, 0,
     "beyond the table's last strain (3 %): the backbone is flat"},
    {"AmplitudeBelowTheTable", {"loops", "--amplitudes", "1e-13"}, 0, "below the table's first strain (0.0001 %)"},
    // A file named by mistake is named, not quoted.
    {"SystemFileAsCurveSet", {"curves", "system_file.txt"}, 2,
     "dampmatch: system_file.txt: holds no numbers, so it is not a table of numbers (it starts 'root:x:0:0:root:...')\n"},
    {"SystemFileAsMotion", {"site", "--motion", "system_file.txt"}, 2,
     "dampmatch: system_file.txt: holds no numbers, so it is not a table of numbers (it starts 'root:x:0:0:root:...')\n"},
    // Warned about as implausible, then refused: nothing to resolve (it once gave a vector of negative size).
    {"MaxFrequencyBelowTheReportedOnes", {"site", "site_max_frequency_low.toml", "--method", "linear"}, 2,
     "dampmatch: site_max_frequency_low.toml: [discretization] max_frequency 0.05 Hz is below 0.2 Hz: the analysis "
     "would resolve no frequency it reports (0.1 Hz up)\n"},
    {"ForcedLoops", {"loops", "ratio_above_one.csv", "--amplitudes", "0.1", "--force"}, 0,
     "dampmatch: ratio_above_one.csv: 1 check error, running anyway (--force)"},
};

class RealWorldFile : public testing::TestWithParam<FileCase> {};

TEST_P(RealWorldFile, EndsWithTheExpectedStatusAndNamesTheCause) {
    const FileCase& c = GetParam();
    const CommandResult result = run_dampmatch(c.args, FIXTURE_DIR);
    ASSERT_GE(result.status, 0) << "the command died of a signal\n" << result.err;
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find(c.fragment), std::string::npos) << "output was:\n" << said;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealWorldFile, testing::ValuesIn(file_cases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Every input file of every command is refused when it is a FIFO, without
// waiting for a writer that never comes.
TEST(RealWorldFile, FifoIsRefusedWithoutBlocking) {
    const std::string dir = make_temp_directory();
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> uses = {
        {{"check", "pipe"}, "curve set file"},
        {{"curves", "pipe"}, "curve set file"},
        {{"drive", "--strains", "pipe"}, "strain history file"},
        {{"make-curves", "--from", "pipe"}, "curve set file"},
        {{"site", "pipe"}, "profile file"},
        {{"site", "--motion", "pipe", "--out", "out"}, "motion file"},
    };
    for (const auto& [args, kind] : uses) {
        const CommandResult result = run_dampmatch(args, dir);
        EXPECT_EQ(result.status, 2) << args[0] << ": " << result.err;
        EXPECT_NE(result.err.find("pipe: is a pipe (FIFO), not a regular file"), std::string::npos)
            << args[0] << ": " << result.err;
        EXPECT_NE(result.err.find(kind), std::string::npos) << args[0] << ": " << result.err;
    }
}

// Motions as records and spreadsheets hold them, run by `site --method linear`
// into a directory of their own: the same 0.25 g motion in every unit it
// comes in, and the files whose units, step or end cannot be trusted.
struct MotionCase {
    const char* name;
    const char* file;
    std::vector<std::string> more_args;
    int status;
    const char* fragment;
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

const MotionCase motion_cases[] = {
    {"PeerInG", "motion_g.AT2", {}, 0, "input PGA 0.2500 g, surface PGA 0.6716 g"},
    {"PeerInCmPerSecPerSec", "motion_cm_s2.AT2", {}, 0, "input PGA 0.2500 g, surface PGA 0.6716 g"},
    {"PeerUnitsAgreeWithTheGiven", "motion_cm_s2.AT2", {"--motion-units", "cm/s2"}, 0, "input PGA 0.2500 g"},
    {"HeaderWithNamesAndUnits", "motion_header_units.csv", {}, 0, "input PGA 0.2500 g, surface PGA 0.6716 g"},
    {"SemicolonsDecimalCommasGal", "motion_semicolon_gal.csv", {}, 0, "input PGA 0.2500 g, surface PGA 0.6716 g"},
    {"ColumnsInGalGiven", "motion_gal_no_units.txt", {"--motion-units", "cm/s2"}, 0, "input PGA 0.5000 g"},
    {"ColumnsInGalNotGiven", "motion_gal_no_units.txt", {}, 2,
     "dampmatch: motion_gal_no_units.txt: the peak acceleration is 490.3 g, above 3 g (in cm/s2 it is 0.5 g): give "
     "the units with --motion-units g, m/s2 or cm/s2\n"},
    {"PeerUnitsDisagreeWithTheGiven", "motion_g.AT2", {"--motion-units", "m/s2"}, 2,
     "motion_g.AT2:3: 'ACCELERATION TIME HISTORY IN UNITS OF G': the header gives the units as g, --motion-units "
     "m/s2\n"},
    {"UnknownUnitsOption", "motion_g.AT2", {"--motion-units", "ft/s2"}, 2, "--motion-units: ft/s2 not in {g,m/s2,cm/s2}"},
    {"Velocity", "motion_velocity.VT2", {}, 2,
     "motion_velocity.VT2:3: 'VELOCITY TIME HISTORY IN UNITS OF CM/SEC': the file holds a velocity history, not "
     "accelerations (the record's .AT2 file holds those)\n"},
    {"LastValueCutShort", "motion_cut_short.AT2", {}, 2,
     "motion_cut_short.AT2:44: the last value '-4.638' is written shorter than the ones before it (like "
     "'-1.0673540E-05') and the file ends without a line end: cut short?"},
    {"Zeros", "motion_zeros.txt", {}, 2, "motion_zeros.txt: every acceleration is zero"},
    {"TimeInMilliseconds", "motion_time_in_ms.txt", {}, 2,
     "motion_time_in_ms.txt: the time column: a time step of 10 s is above 1 s, too coarse to carry an earthquake's "
     "shaking (time in ms?)\n"},
    {"StepOfFourSeconds", "motion_step_4s.txt", {}, 2, "a time step of 4.05 s is above 1 s"},
    {"Utf16", "motion_utf16.csv", {}, 2, "motion_utf16.csv: is UTF-16 text (little-endian), which is not read here"},
    {"Binary", "motion_binary.dat", {}, 2, "motion_binary.dat: is not a text file (a NUL byte at offset 8)"},
};

class RealWorldMotion : public testing::TestWithParam<MotionCase> {};

TEST_P(RealWorldMotion, EndsWithTheExpectedStatusAndNamesTheCause) {
    const MotionCase& c = GetParam();
    const std::string out = make_temp_directory() + "/results";
    std::vector<std::string> args = {"site", "--method", "linear", "--out", out, "--motion", c.file};
    args.insert(args.end(), c.more_args.begin(), c.more_args.end());
    const CommandResult result = run_dampmatch(args, FIXTURE_DIR);
    ASSERT_GE(result.status, 0) << "the command died of a signal\n" << result.err;
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    const std::string said = result.out + result.err;
    EXPECT_NE(said.find(c.fragment), std::string::npos) << "output was:\n" << said;
    if (c.status != 0) EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line:\n" << result.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealWorldMotion, testing::ValuesIn(motion_cases),
                         [](const testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

}  // namespace
