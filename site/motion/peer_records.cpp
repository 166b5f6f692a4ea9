// PEER strong-motion records: two title lines, a line saying what the record
// holds and in which units ("ACCELERATION TIME HISTORY IN UNITS OF G"), a
// line of NPTS and DT, then the values, any number a line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "motion/acceleration_units.hpp"
#include "motion/cut_short_values.hpp"
#include "motion/motion_checks.hpp"
#include "motion/motion_file_parts.hpp"
#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"
#include "reading/text_fields.hpp"

namespace dampmatch_site {
namespace {

struct NumberedLine {
    int number;
    std::string text;
};

// Line by line, without a byte-order mark or line-end CR.
std::vector<NumberedLine> split_lines(std::string_view bytes, std::size_t most = std::string_view::npos) {
    std::vector<NumberedLine> lines;
    int number = 1;
    for (std::size_t start = 0; start < bytes.size() && lines.size() < most; ++number) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string text(bytes.substr(start, end - start));
        if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, std::move(text)});
        start = end + 1;
    }
    return lines;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The number after `key` in the header line, e.g. "NPTS=" in "NPTS=  4096, DT=   .0100 SEC".
std::optional<double> keyed_number(const std::string& line, const std::string& key) {
    const std::size_t at = upper(line).find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::vector<std::string> fields = split_fields(line.substr(at + key.size()));
    if (fields.empty()) return std::nullopt;
    return parse_number(fields.front());
}

struct CountAndStep {
    double points;
    double dt_s;
};

std::optional<CountAndStep> count_and_step(const std::string& line) {
    const std::string key_line = upper(line);
    if (key_line.find("NPTS") == std::string::npos || key_line.find("DT") == std::string::npos) return std::nullopt;
    const std::optional<double> keyed_points = keyed_number(line, "NPTS=");
    const std::optional<double> keyed_dt = keyed_number(line, "DT=");
    if (keyed_points && keyed_dt) return CountAndStep{*keyed_points, *keyed_dt};
    const std::vector<std::string> fields = split_fields(line);
    if (fields.size() >= 2) {
        const std::optional<double> points = parse_number(fields[0]);
        const std::optional<double> dt = parse_number(fields[1]);
        if (points && dt) return CountAndStep{*points, *dt};
    }
    return CountAndStep{std::nan(""), std::nan("")};
}

// What a header line says the record holds, and in which units.
struct Contents {
    int line = 0;  // 0 when no title line says
    std::string text;
    Quantity quantity = Quantity::unknown;  // from the words
    std::string unit_text;                  // after "UNITS OF", empty without
};

Contents contents_of(const std::vector<NumberedLine>& title_lines) {
    Contents contents;
    for (const NumberedLine& line : title_lines) {
        const std::string key = upper(line.text);
        const bool says = key.find("UNITS") != std::string::npos || key.find("TIME HISTORY") != std::string::npos ||
                          key.find("TIME SERIES") != std::string::npos;
        if (!says) continue;
        contents.line = line.number;
        contents.text = line.text;
        if (key.find("VELOCITY") != std::string::npos) {
            contents.quantity = Quantity::velocity;
        } else if (key.find("DISPLACEMENT") != std::string::npos) {
            contents.quantity = Quantity::displacement;
        } else if (key.find("ACCELERATION") != std::string::npos) {
            contents.quantity = Quantity::acceleration;
        }
        const std::size_t units = key.find("UNITS OF");
        if (units != std::string::npos) {
            std::size_t i = units + 8;
            while (i < key.size() && (key[i] == ' ' || key[i] == '\t' || key[i] == '(' || key[i] == '[')) ++i;
            std::size_t end = i;
            while (end < key.size() && key[end] != ' ' && key[end] != '\t' && key[end] != ',' && key[end] != ')' &&
                   key[end] != ']' && key[end] != ';') {
                ++end;
            }
            contents.unit_text = line.text.substr(i, end - i);
            // "G." before "FILTER POINTS"
            while (!contents.unit_text.empty() && contents.unit_text.back() == '.') contents.unit_text.pop_back();
        }
        return contents;
    }
    return contents;
}

std::string extension_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return upper(path.substr(dot + 1));
}

const char* record_of(Quantity quantity) {
    return quantity == Quantity::velocity ? "a velocity history" : "a displacement history";
}

// The units the record's values are in, or nothing when neither the file nor
// the caller says; refuses records of other quantities and units it cannot
// convert.
std::optional<AccelerationUnit> record_units(const std::string& path, const Contents& contents,
                                             const MotionFileOptions& options) {
    const std::string where = contents.line > 0 ? located_message(path, contents.line, quoted_excerpt(contents.text))
                                                : path;
    const UnitReading unit = read_unit(contents.unit_text);
    Quantity quantity = contents.quantity;
    if (unit.quantity != Quantity::unknown && unit.quantity != Quantity::acceleration) quantity = unit.quantity;
    if (quantity == Quantity::unknown && contents.unit_text.empty()) {
        const std::string extension = extension_of(path);
        if (extension == "VT2") quantity = Quantity::velocity;
        if (extension == "DT2") quantity = Quantity::displacement;
    }
    if (quantity == Quantity::velocity || quantity == Quantity::displacement) {
        throw InputError(where + ": the file holds " + record_of(quantity) +
                         ", not accelerations (the record's .AT2 file holds those)");
    }
    if (!contents.unit_text.empty() && unit.quantity == Quantity::unknown) {
        throw InputError(where + ": units '" + printable(contents.unit_text) +
                         "' are not g, m/s2 or cm/s2, the units of acceleration read here");
    }
    if (unit.quantity != Quantity::acceleration) return options.units;
    if (options.units && *options.units != unit.unit) {
        throw InputError(where + ": the header gives the units as " + unit_name(unit.unit) + ", " +
                         options.units_option + " " + unit_name(*options.units));
    }
    return unit.unit;
}

double read_value(const std::string& path, int line, const std::string& field) {
    const std::optional<double> number = parse_number(field);
    if (!number) throw InputError(located_message(path, line, quoted_excerpt(field) + " is not a number"));
    return *number;
}

}  // namespace

bool is_peer_record(std::string_view text) {
    const std::vector<NumberedLine> lines = split_lines(text.substr(0, 4096), 4);
    return lines.size() >= 4 && count_and_step(lines[3].text).has_value();
}

MotionRead read_peer_record(const std::string& path, std::string_view text, const MotionFileOptions& options) {
    const std::vector<NumberedLine> lines = split_lines(text);
    const NumberedLine& header_line = lines[3];
    const CountAndStep header = *count_and_step(header_line.text);
    const std::string header_text = quoted_excerpt(header_line.text);
    if (!(header.points >= 1) || header.points != std::floor(header.points) || !(header.dt_s > 0)) {
        throw InputError(located_message(path, header_line.number,
                                         header_text + " is not a header of the form 'NPTS= 4096, DT= .0100 SEC' "
                                                       "or '4096 0.0100 NPTS, DT'"));
    }
    const std::optional<AccelerationUnit> units =
        record_units(path, contents_of({lines.begin(), lines.begin() + 3}), options);
    require_motion_step(header.dt_s, located_message(path, header_line.number, header_text));

    MotionRead read;
    read.units_stated = units.has_value();
    Motion& motion = read.motion;
    motion.dt_s = header.dt_s;
    // Every value takes at least two bytes, so the file's size bounds the
    // count whatever the header claims.
    motion.accel_g.reserve(static_cast<std::size_t>(std::min<double>(header.points, text.size() / 2.0 + 1)));
    for (std::size_t i = 4; i < lines.size(); ++i) {
        for (const std::string& field : split_fields(lines[i].text)) {
            motion.accel_g.push_back(read_value(path, lines[i].number, field));
        }
    }
    if (static_cast<double>(motion.accel_g.size()) != header.points) {
        throw InputError(located_message(path, header_line.number,
                                         header_text + " gives NPTS " + number_text(header.points) +
                                             " but the file holds " + std::to_string(motion.accel_g.size()) +
                                             " accelerations"));
    }
    if (const std::optional<CutShortValue> cut = cut_short_last_value(text, ' ', false, header_line.number + 1)) {
        throw InputError(located_message(path, cut->line, cut->what));
    }
    const double per_g = units_per_g(units.value_or(AccelerationUnit::g));
    if (per_g != 1) {
        for (double& a : motion.accel_g) a /= per_g;
    }
    return read;
}

}  // namespace dampmatch_site
