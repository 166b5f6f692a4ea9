#include "motion/motion_reading.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "reading/input_error.hpp"
#include "reading/text_fields.hpp"
#include "reading/utf8_files.hpp"

namespace dampmatch_site {
namespace {

// Two steps closer than this (relative) are the same step.
constexpr double step_tolerance = 1e-6;

// Text from the file as it may appear in a message: printable ASCII as is,
// every other byte as \xNN, long text cut short.
std::string quoted(const std::string& text) {
    std::string shown;
    const std::size_t limit = 60;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    if (text.size() > limit) shown += "...";
    return "'" + shown + "'";
}

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

struct NumberedLine {
    int number;
    std::string text;
};

// The whole file, line by line, without a byte-order mark or line-end CR.
std::vector<NumberedLine> read_lines(const std::string& path) {
    std::ifstream file = open_input_file(path, std::ios::binary);
    if (!file) throw InputError(located_message(path, 0, "cannot open the motion file"));
    std::vector<NumberedLine> lines;
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, std::move(text)});
    }
    if (file.bad()) throw InputError(located_message(path, 0, "cannot read the motion file"));
    return lines;
}

bool holds_no_number(const std::vector<std::string>& fields) {
    return std::none_of(fields.begin(), fields.end(), [](const std::string& f) { return parse_number(f).has_value(); });
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The number after `key` in the header line, e.g. "NPTS=" in "NPTS=  4096, DT=   .0100 SEC".
std::optional<double> keyed_number(const std::string& line, const std::string& key) {
    const std::size_t at = upper(line).find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::vector<std::string> fields = split_fields(line.substr(at + key.size()));
    if (fields.empty()) return std::nullopt;
    return parse_number(fields.front());
}

struct PeerHeader {
    double points;
    double dt_s;
};

// "NPTS=  4096, DT=   .0100 SEC" or "4096    0.0100    NPTS, DT".
std::optional<PeerHeader> peer_header(const std::string& line) {
    const std::string key_line = upper(line);
    if (key_line.find("NPTS") == std::string::npos || key_line.find("DT") == std::string::npos) return std::nullopt;
    const std::optional<double> keyed_points = keyed_number(line, "NPTS=");
    const std::optional<double> keyed_dt = keyed_number(line, "DT=");
    if (keyed_points && keyed_dt) return PeerHeader{*keyed_points, *keyed_dt};
    const std::vector<std::string> fields = split_fields(line);
    if (fields.size() >= 2) {
        const std::optional<double> points = parse_number(fields[0]);
        const std::optional<double> dt = parse_number(fields[1]);
        if (points && dt) return PeerHeader{*points, *dt};
    }
    return PeerHeader{std::nan(""), std::nan("")};
}

double read_number(const std::string& path, int line, const std::string& field, const std::string& what) {
    const std::optional<double> number = parse_number(field);
    if (!number) throw InputError(located_message(path, line, quoted(field) + " is not a number (" + what + ")"));
    return *number;
}

Motion read_peer(const std::string& path, const std::vector<NumberedLine>& lines, std::uintmax_t file_bytes) {
    const NumberedLine& header_line = lines[3];
    const PeerHeader header = *peer_header(header_line.text);
    const std::string header_text = quoted(header_line.text);
    if (!(header.points >= 1) || header.points != std::floor(header.points) || !(header.dt_s > 0))
        throw InputError(located_message(path, header_line.number,
                                         header_text + " is not a header of the form 'NPTS= 4096, DT= .0100 SEC' "
                                                       "or '4096 0.0100 NPTS, DT'"));
    Motion motion;
    motion.dt_s = header.dt_s;
    // Every value takes at least two bytes, so the file's size bounds the
    // count whatever the header claims.
    motion.accel_g.reserve(static_cast<std::size_t>(std::min<double>(header.points, file_bytes / 2.0 + 1)));
    for (std::size_t i = 4; i < lines.size(); ++i) {
        for (const std::string& field : split_fields(lines[i].text)) {
            motion.accel_g.push_back(read_number(path, lines[i].number, field, "acceleration in g"));
        }
    }
    if (static_cast<double>(motion.accel_g.size()) != header.points)
        throw InputError(located_message(path, header_line.number,
                                         header_text + " gives NPTS " + number_text(header.points) +
                                             " but the file holds " + std::to_string(motion.accel_g.size()) +
                                             " accelerations"));
    return motion;
}

// Rows of one or two numbers, after an optional line of column names.
Motion read_columns(const std::string& path, const std::vector<NumberedLine>& lines, std::optional<double> dt_s) {
    Motion motion;
    std::size_t columns = 0;
    double first_time = 0, last_time = 0, step = 0;
    bool header_possible = true;
    std::size_t rows = 0;
    for (const NumberedLine& line : lines) {
        if (is_blank_or_comment(line.text)) continue;
        const std::vector<std::string> fields = split_fields(line.text);
        if (fields.empty()) continue;
        if (header_possible && holds_no_number(fields) && fields.size() <= 2) {
            header_possible = false;
            continue;
        }
        header_possible = false;
        if (columns == 0) {
            columns = fields.size();
            if (columns > 2)
                throw InputError(located_message(path, line.number,
                                                 quoted(line.text) + " has " + std::to_string(columns) +
                                                     " values; a motion file has one column (acceleration in g) "
                                                     "or two (time in s, acceleration in g)"));
        }
        if (fields.size() != columns)
            throw InputError(located_message(path, line.number,
                                             quoted(line.text) + " has " + std::to_string(fields.size()) +
                                                 " values where the lines before have " + std::to_string(columns)));
        if (columns == 1) {
            motion.accel_g.push_back(read_number(path, line.number, fields[0], "acceleration in g"));
            continue;
        }
        const double time = read_number(path, line.number, fields[0], "time in s");
        motion.accel_g.push_back(read_number(path, line.number, fields[1], "acceleration in g"));
        if (rows == 0) {
            first_time = time;
        } else if (rows == 1) {
            step = time - first_time;
            if (!(step > 0) || !std::isfinite(step))
                throw InputError(located_message(path, line.number,
                                                 "time " + quoted(fields[0]) + " does not follow " +
                                                     number_text(first_time) + " s"));
        } else if (std::abs((time - last_time) - step) > step_tolerance * step) {
            throw InputError(located_message(path, line.number,
                                             "time " + quoted(fields[0]) + " is " + number_text(time - last_time) +
                                                 " s after the one before; the step so far is " +
                                                 number_text(step) + " s"));
        }
        last_time = time;
        ++rows;
    }
    if (motion.accel_g.empty()) throw InputError(located_message(path, 0, "no accelerations in the motion file"));
    if (columns == 1) {
        if (!dt_s)
            throw InputError(located_message(path, 0, "one column of accelerations needs the time step (--dt)"));
        motion.dt_s = *dt_s;
    } else {
        if (rows < 2)
            throw InputError(located_message(path, 0, "one row of time and acceleration gives no time step"));
        // The mean step carries less of the times' rounding than the first.
        motion.dt_s = (last_time - first_time) / static_cast<double>(rows - 1);
    }
    return motion;
}

std::string file_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Motion read_motion_file(const std::string& path, std::optional<double> dt_s) {
    if (dt_s && !(*dt_s > 0 && std::isfinite(*dt_s)))
        throw InputError(located_message(path, 0, "time step --dt " + number_text(*dt_s) + " must be positive"));
    const std::vector<NumberedLine> lines = read_lines(path);
    std::uintmax_t bytes = 0;
    for (const NumberedLine& line : lines) bytes += line.text.size() + 1;

    const bool peer = lines.size() >= 4 && peer_header(lines[3].text).has_value();
    Motion motion = peer ? read_peer(path, lines, bytes) : read_columns(path, lines, dt_s);
    if (dt_s && std::abs(*dt_s - motion.dt_s) > step_tolerance * motion.dt_s)
        throw InputError(located_message(path, 0, "time step --dt " + number_text(*dt_s) +
                                                      " disagrees with the file's step of " +
                                                      number_text(motion.dt_s) + " s"));
    motion.name = file_name(path);
    return motion;
}

void scale_to_pga(Motion& motion, double pga_g) {
    if (!(pga_g > 0 && std::isfinite(pga_g)))
        throw InputError("--scale-pga " + number_text(pga_g) + ": the peak must be a positive acceleration in g");
    const double peak = peak_abs(motion.accel_g);
    if (peak == 0) throw InputError(motion.name + ": every acceleration is zero, so no scale gives a peak of " +
                                    number_text(pga_g) + " g");
    const double factor = pga_g / peak;
    for (double& a : motion.accel_g) a *= factor;
    motion.scale *= factor;
}

double peak_abs(const std::vector<double>& values) {
    double peak = 0;
    for (double v : values) peak = std::max(peak, std::abs(v));
    return peak;
}

}  // namespace dampmatch_site
