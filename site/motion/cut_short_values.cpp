#include "motion/cut_short_values.hpp"

#include <algorithm>
#include <vector>

#include "reading/table_reading.hpp"

namespace dampmatch_site {
namespace {

// The look of a written number: its digits after the decimal mark, and
// those of its exponent (-1 without one).
struct NumberShape {
    int fraction_digits = 0;
    int exponent_digits = -1;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<NumberShape> shape_of(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    NumberShape shape;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++shape.fraction_digits;
    }
    if (digits + static_cast<std::size_t>(shape.fraction_digits) == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        shape.exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++shape.exponent_digits;
    }
    if (i != text.size()) return std::nullopt;
    return shape;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> fields_of(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i <= line.size()) {
        const bool blanks = separator == ' ';
        while (blanks && i < line.size() && is_blank(line[i])) ++i;
        if (i == line.size() && (blanks || fields.empty())) break;
        std::size_t end = i;
        while (end < line.size() && !(blanks ? is_blank(line[end]) : line[end] == separator)) ++end;
        std::string_view field = line.substr(i, end - i);
        while (!field.empty() && (is_blank(field.front()) || field.front() == '"')) field.remove_prefix(1);
        while (!field.empty() && (is_blank(field.back()) || field.back() == '"')) field.remove_suffix(1);
        fields.push_back(field);
        i = end + 1;
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return fields;
}

struct NumberedLine {
    int number;
    std::string_view text;
};

// The last lines that hold something, last first, numbered as the table
// reader numbers them (LF, CRLF and CR each end a line).
std::vector<NumberedLine> last_lines(std::string_view text, std::size_t wanted) {
    std::vector<NumberedLine> lines;
    int number = 1;
    std::size_t start = 0;
    std::vector<NumberedLine> all;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        all.push_back({number++, text.substr(start, i - start)});
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    for (auto it = all.rbegin(); it != all.rend() && lines.size() < wanted; ++it) {
        const bool holds_something = std::any_of(it->text.begin(), it->text.end(), [](char c) { return is_digit(c); });
        if (holds_something) lines.push_back(*it);
    }
    return lines;
}

}  // namespace

std::optional<CutShortValue> cut_short_last_value(std::string_view text, char separator, bool same_column,
                                                  int first_data_line) {
    if (text.empty() || text.back() == '\n' || text.back() == '\r') return std::nullopt;
    constexpr std::size_t compared_lines = 50;
    const std::vector<NumberedLine> lines = last_lines(text, compared_lines + 1);
    // A last line without digits was not cut mid-number.
    if (lines.empty() || lines.front().number < first_data_line || lines.front().text.data() + lines.front().text.size() != text.data() + text.size()) {
        return std::nullopt;
    }
    const std::vector<std::string_view> last_fields = fields_of(lines.front().text, separator);
    if (last_fields.empty()) return std::nullopt;
    const std::string_view last = last_fields.back();
    const std::optional<NumberShape> last_shape = shape_of(last);
    if (!last_shape) return std::nullopt;  // not a number: the readers say so

    std::vector<std::pair<std::string_view, NumberShape>> others;
    const auto add = [&](std::string_view field) {
        if (const std::optional<NumberShape> shape = shape_of(field)) others.emplace_back(field, *shape);
    };
    // Nearest first, so that the message shows the value just before.
    if (!same_column) {
        for (std::size_t k = last_fields.size() - 1; k-- > 0;) add(last_fields[k]);
    }
    for (std::size_t l = 1; l < lines.size() && lines[l].number >= first_data_line; ++l) {
        const std::vector<std::string_view> fields = fields_of(lines[l].text, separator);
        if (same_column) {
            if (fields.size() == last_fields.size()) add(fields.back());
        } else {
            for (auto field = fields.rbegin(); field != fields.rend(); ++field) add(*field);
        }
    }
    if (others.size() < 3) return std::nullopt;

    int fewest_fraction = others.front().second.fraction_digits;
    int fewest_exponent = others.front().second.exponent_digits;
    for (const auto& [field, shape] : others) {
        fewest_fraction = std::min(fewest_fraction, shape.fraction_digits);
        fewest_exponent = std::min(fewest_exponent, shape.exponent_digits);
    }
    const bool shorter = last_shape->fraction_digits < fewest_fraction ||
                         (fewest_exponent >= 0 && last_shape->exponent_digits < fewest_exponent);
    if (!shorter) return std::nullopt;
    return CutShortValue{lines.front().number,
                         "the last value '" + printable(last) + "' is written shorter than the ones before it (like '" +
                             printable(others.front().first) +
                             "') and the file ends without a line end: cut short? (an interrupted copy or download)"};
}

}  // namespace dampmatch_site
