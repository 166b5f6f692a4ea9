#include "curve_sets/curve_set_reading.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/number_text.hpp"
#include "dampmatch/model_host.hpp"
#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_site {
namespace {

constexpr double unreadable = std::numeric_limits<double>::quiet_NaN();

// "g7", "MR7", "D7": the library's name of the value at an input position.
std::string value_name(int index) {
    static const char* const kinds[] = {"g", "MR", "D"};
    return kinds[index / curve_rows] + std::to_string(index % curve_rows + 1);
}

// "row 7: G/Gmax (MR7, value 22)"
std::string value_place(int index) {
    static const char* const curves[] = {"strain", "G/Gmax", "damping"};
    return "row " + std::to_string(index % curve_rows + 1) + ": " + curves[index / curve_rows] + " (" +
           value_name(index) + ", value " + std::to_string(index + 1) + ")";
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Where each curve stands: header names when they say it, else in order.
struct Columns {
    int strain = 0;
    int ratio = 1;
    int damping = 2;
};

int column_among(const Table& table, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const int column = column_named(table, name);
        if (column >= 0) return column;
    }
    return -1;
}

Columns columns_of(const Table& table) {
    const int strain = column_among(table, {"strain", "shear strain", "gamma", "\xCE\xB3"});
    const int ratio = column_among(table, {"g/gmax", "g/g0", "g/gmax ratio", "mr", "modulus reduction",
                                           "modulus ratio", "ratio", "modulus reduction ratio"});
    const int damping = column_among(table, {"damping", "damping ratio", "d", "xi", "\xCE\xBE"});
    if (strain < 0 || ratio < 0 || damping < 0 || strain == ratio || ratio == damping || strain == damping) return {};
    return {strain, ratio, damping};
}

const char* curve_name(const Columns& columns, int column) {
    if (column == columns.strain) return "strain";
    if (column == columns.ratio) return "G/Gmax";
    if (column == columns.damping) return "damping";
    return nullptr;
}

void read_rows(const Table& table, RowCount count, CurveSetInput& input) {
    const Columns columns = columns_of(table);
    if (table.width != 3 && !table.records.empty()) {
        const bool wider = table.width > 3;
        input.problems.push_back({table.records.front().line,
                                  std::to_string(table.width) +
                                      " fields a row, a curve set's rows have 3: strain (%), G/Gmax, damping (%) (" +
                                      (table.cut_at_decimal_comma_line ? "decimal commas?"
                                       : wider                         ? "extra column?"
                                                                       : "missing column?") +
                                      ")"});
    }
    for (const TableRecord& record : table.records) {
        const auto at = [&](int column) {
            return column < static_cast<int>(record.count) ? record_value(table, record, column) : unreadable;
        };
        input.rows.push_back({at(columns.strain), at(columns.ratio), at(columns.damping), record.line, record.line,
                              record.line});
    }
    std::size_t row = 0;
    for (const FieldProblem& field : table.field_problems) {
        while (row + 1 < table.records.size() && table.records[row].line < field.line) ++row;
        const char* curve = curve_name(columns, field.column - 1);
        if (!curve) continue;  // beyond the three columns: the width problem says it
        input.problems.push_back({field.line, "row " + std::to_string(row + 1) + ": " + curve + " " +
                                                  quoted(field.text) + " " + field.why});
    }
    const int rows = static_cast<int>(input.rows.size());
    if (count == RowCount::curve_set && rows > curve_rows) {
        input.problems.push_back({input.rows[curve_rows].strain_line,
                                  "row " + std::to_string(curve_rows + 1) + ": " + std::to_string(rows) +
                                      " rows, a curve set has " + std::to_string(curve_rows) +
                                      " (a lab table? dampmatch make-curves --from FILE resamples it to " +
                                      std::to_string(curve_rows) + " rows)"});
    } else if (count == RowCount::curve_set && rows < curve_rows) {
        input.problems.push_back({0, std::to_string(rows) + (rows == 1 ? " row" : " rows") + ", expected " + std::to_string(curve_rows) +
                                         " (row " + std::to_string(rows + 1) + " missing)"});
    } else if (count == RowCount::any && rows < 2) {
        input.problems.push_back({0, std::to_string(rows) + " row" + (rows == 1 ? "" : "s") +
                                         ", a table to resample needs at least 2"});
    }
}

void read_value_list(const Table& table, CurveSetInput& input) {
    struct Value {
        double number;
        int line;
        int column;
    };
    std::vector<Value> values;
    for (const TableRecord& record : table.records) {
        for (std::size_t c = 0; c < record.count; ++c) {
            values.push_back({record_value(table, record, c), record.line, static_cast<int>(c) + 1});
        }
    }
    const auto text_of = [&](const Value& value) {
        for (const FieldProblem& field : table.field_problems) {
            if (field.line == value.line && field.column == value.column) return field.text;
        }
        return number_text(value.number);
    };
    const int count = static_cast<int>(values.size());
    if (count != curve_values) {
        const std::string what = std::to_string(count) + " values, expected " + std::to_string(curve_values);
        if (count > curve_values) {
            input.problems.push_back({values[curve_values].line, "value " + std::to_string(curve_values + 1) + " " +
                                                                     quoted(text_of(values[curve_values])) + ": " + what});
        } else {
            input.problems.push_back({0, what + " (" + value_name(count) + ", row " +
                                             std::to_string(count % curve_rows + 1) + ", missing)"});
        }
        return;
    }
    for (int i = 0; i < curve_values; ++i) {
        if (!std::isnan(values[i].number)) continue;
        for (const FieldProblem& field : table.field_problems) {
            if (field.line == values[i].line && field.column == values[i].column) {
                input.problems.push_back({field.line, value_place(i) + " " + quoted(field.text) + " " + field.why});
            }
        }
    }
    for (int r = 0; r < curve_rows; ++r) {
        const Value& strain = values[r];
        const Value& ratio = values[curve_rows + r];
        const Value& damping = values[2 * curve_rows + r];
        input.rows.push_back({strain.number, ratio.number, damping.number, strain.line, ratio.line, damping.line});
    }
}

// The 45 values one a line, a line for each curve, or any layout of exactly
// 45 that is not rows of three.
bool is_value_list(const Table& table) {
    if (table.records.empty()) return false;
    std::size_t total = 0;
    for (const TableRecord& record : table.records) total += record.count;
    if (total == static_cast<std::size_t>(curve_values) && table.records.front().count != 3) return true;
    return table.width == 1 || table.width == curve_rows;
}

}  // namespace

CurveSetInput curve_set_from_table(const Table& table, RowCount count) {
    CurveSetInput input;
    input.source = table.source;
    for (const TableProblem& problem : table.problems) input.problems.push_back({problem.line, problem.what});
    // Numbers cut in two at decimal commas make every later message noise.
    if (table.cut_at_decimal_comma_line != 0) return input;
    if (table.records.empty()) {
        input.problems.push_back({0, count == RowCount::curve_set ? "no values: expected 15 rows or 45 values"
                                                                  : "no values: expected rows of strain (%), G/Gmax, "
                                                                    "damping (%)"});
        return input;
    }
    input.row_layout = count == RowCount::any || !is_value_list(table);
    if (input.row_layout) {
        Table checked = table;
        checked.problems.clear();
        check_row_widths(checked);
        for (const TableProblem& problem : checked.problems) input.problems.push_back({problem.line, problem.what});
        read_rows(table, count, input);
    } else {
        read_value_list(table, input);
    }
    // In line order, the file as a whole last.
    const auto place = [](const ReadProblem& p) { return p.line == 0 ? std::numeric_limits<int>::max() : p.line; };
    std::stable_sort(input.problems.begin(), input.problems.end(),
                     [&](const ReadProblem& a, const ReadProblem& b) { return place(a) < place(b); });
    return input;
}

CurveSetInput read_curve_set_file(const std::string& path, RowCount count) {
    TableShape shape;
    shape.equal_widths = false;
    return curve_set_from_table(read_table_file(path, shape, "curve set file"), count);
}

CurveSetInput builtin_curve_set() {
    const std::vector<double>& values = dampmatch::example_curve_set();
    CurveSetInput input;
    input.source = "built-in example";
    for (int r = 0; r < curve_rows; ++r) {
        input.rows.push_back({values[r], values[curve_rows + r], values[2 * curve_rows + r], 0, 0, 0});
    }
    return input;
}

std::vector<double> input_values(const CurveSetInput& input) {
    std::vector<double> values(curve_values);
    for (int r = 0; r < curve_rows; ++r) {
        values[r] = input.rows[r].strain_percent;
        values[curve_rows + r] = input.rows[r].ratio;
        values[2 * curve_rows + r] = input.rows[r].damping_percent;
    }
    return values;
}

void require_readable(const CurveSetInput& input) {
    if (input.problems.empty()) return;
    const ReadProblem& first = input.problems.front();
    throw InputError(located_message(input.source, first.line, first.what));
}

}  // namespace dampmatch_site
