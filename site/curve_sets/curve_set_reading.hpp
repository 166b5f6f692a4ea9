#pragma once
// Reading a curve set: 15 rows of strain (percent), G/Gmax and damping
// (percent), or the 45 values in the order the library asks for them.
#include <string>
#include <vector>

namespace dampmatch_site {

constexpr int curve_rows = 15;
constexpr int curve_values = 3 * curve_rows;

// One row of the curve set; a value that could not be read is NaN. The line
// numbers say where each value stands in its file (0 for the built-in set).
struct CurveRow {
    double strain_percent;
    double ratio;
    double damping_percent;
    int strain_line;
    int ratio_line;
    int damping_line;
};

// Something in the file that keeps it from being a curve set: text that is
// not a number, a row of the wrong width, a wrong count.
struct ReadProblem {
    int line;  // 0 when the problem is the file as a whole
    std::string what;
};

struct CurveSetInput {
    std::string source;  // the file name, or "built-in example"
    bool row_layout = true;
    std::vector<CurveRow> rows;
    std::vector<ReadProblem> problems;
};

// How many rows a file must hold: a curve set's 15, or any number from 2 (a
// lab table to resample).
enum class RowCount { curve_set, any };

// Rows of strain (%), G/Gmax and damping (%), in that order unless header
// names say otherwise; or, for a curve set, the 45 values in input order one
// a line, a line for each curve, or laid out any other way than rows of three.
// The file is read by read_table_file (blank, separator-only and '#' lines
// skipped, one header line). Throws InputError when the file cannot be opened
// or is not text.
CurveSetInput read_curve_set_file(const std::string& path, RowCount count = RowCount::curve_set);

struct Table;
CurveSetInput curve_set_from_table(const Table& table, RowCount count);

CurveSetInput builtin_curve_set();

// The 45 values in input order; only meaningful for an input without problems.
std::vector<double> input_values(const CurveSetInput& input);

// Throws InputError with the first problem, for commands that need a curve set
// they can run.
void require_readable(const CurveSetInput& input);

}  // namespace dampmatch_site
