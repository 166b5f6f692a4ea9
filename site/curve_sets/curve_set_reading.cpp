#include "curve_sets/curve_set_reading.hpp"

#include <fstream>
#include <limits>
#include <optional>

#include "dampmatch/model_host.hpp"
#include "reading/input_error.hpp"
#include "reading/text_fields.hpp"
#include "reading/utf8_files.hpp"

namespace dampmatch_site {
namespace {

constexpr double unreadable = std::numeric_limits<double>::quiet_NaN();

struct Field {
    std::string text;
    int line;
};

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

// `name` says where the value belongs, e.g. "row 7: G/Gmax".
double read_field(const Field& field, const std::string& name, std::vector<ReadProblem>& problems) {
    const std::optional<double> number = parse_number(field.text);
    if (number) return *number;
    problems.push_back({field.line, name + " " + quoted(field.text) + " is not a number"});
    return unreadable;
}

void read_rows(const std::vector<std::vector<Field>>& lines, CurveSetInput& input) {
    for (const std::vector<Field>& fields : lines) {
        const int row = static_cast<int>(input.rows.size()) + 1;
        const std::string name = "row " + std::to_string(row);
        const int line = fields.front().line;
        if (fields.size() != 3) {
            input.problems.push_back({line, name + ": " + std::to_string(fields.size()) +
                                                " values, expected 3 (strain %, G/Gmax, damping %)"});
            input.rows.push_back({unreadable, unreadable, unreadable, line, line, line});
            continue;
        }
        CurveRow parsed{};
        parsed.strain_percent = read_field(fields[0], name + ": strain", input.problems);
        parsed.ratio = read_field(fields[1], name + ": G/Gmax", input.problems);
        parsed.damping_percent = read_field(fields[2], name + ": damping", input.problems);
        parsed.strain_line = parsed.ratio_line = parsed.damping_line = line;
        input.rows.push_back(parsed);
    }
    const int count = static_cast<int>(input.rows.size());
    if (count > curve_rows) {
        const CurveRow& extra = input.rows[curve_rows];
        input.problems.push_back({extra.strain_line, "row " + std::to_string(curve_rows + 1) + ": " +
                                                         std::to_string(count) + " rows, a curve set has " +
                                                         std::to_string(curve_rows)});
    } else if (count < curve_rows) {
        input.problems.push_back({0, std::to_string(count) + " rows, expected " + std::to_string(curve_rows) +
                                         " (row " + std::to_string(count + 1) + " missing)"});
    }
}

void read_value_list(const std::vector<std::vector<Field>>& lines, CurveSetInput& input) {
    std::vector<Field> fields;
    for (const std::vector<Field>& line : lines) fields.insert(fields.end(), line.begin(), line.end());
    const int count = static_cast<int>(fields.size());
    if (count != curve_values) {
        const std::string what = std::to_string(count) + " values, expected " + std::to_string(curve_values);
        if (count > curve_values) {
            input.problems.push_back({fields[curve_values].line, "value " + std::to_string(curve_values + 1) + " " +
                                                                     quoted(fields[curve_values].text) + ": " + what});
        } else {
            input.problems.push_back({0, what + " (" + value_name(count) + ", row " +
                                             std::to_string(count % curve_rows + 1) + ", missing)"});
        }
        return;
    }
    std::vector<double> values(curve_values);
    for (int i = 0; i < curve_values; ++i) {
        values[i] = read_field(fields[i], value_place(i), input.problems);
    }
    for (int r = 0; r < curve_rows; ++r) {
        input.rows.push_back({values[r], values[curve_rows + r], values[2 * curve_rows + r], fields[r].line,
                              fields[curve_rows + r].line, fields[2 * curve_rows + r].line});
    }
}

bool holds_no_number(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        if (parse_number(field)) return false;
    }
    return true;
}

}  // namespace

CurveSetInput read_curve_set_file(const std::string& path) {
    std::ifstream file = open_input_file(path);
    if (!file) throw InputError(located_message(path, 0, "cannot open the curve set file"));
    CurveSetInput input;
    input.source = path;
    std::vector<std::vector<Field>> lines;
    std::string text;
    bool header_possible = true;
    for (int line = 1; std::getline(file, text); ++line) {
        if (is_blank_or_comment(text)) continue;
        const std::vector<std::string> fields = split_fields(text);
        if (header_possible && holds_no_number(fields)) {
            header_possible = false;
            continue;
        }
        header_possible = false;
        std::vector<Field> located;
        for (const std::string& field : fields) located.push_back({field, line});
        lines.push_back(located);
    }
    if (lines.empty()) {
        input.problems.push_back({0, "no values: expected 15 rows or 45 values"});
        return input;
    }
    input.row_layout = lines.front().size() == 3;
    if (input.row_layout) {
        read_rows(lines, input);
    } else {
        read_value_list(lines, input);
    }
    return input;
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
