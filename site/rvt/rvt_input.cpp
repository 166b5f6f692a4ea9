#include "rvt/rvt_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"
#include "rvt/spectrum_compatible_fas.hpp"

namespace dampmatch_site {
namespace {

double number_value(const std::string& option, const std::string& key, const std::string& value) {
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !std::isfinite(number))
        throw InputError(option + ": " + key + "=" + value + " is not a finite number");
    return number;
}

std::string located(const std::string& file, int line, const std::string& what) {
    return file + ":" + std::to_string(line) + ": " + what;
}

std::string text_of(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Two columns: x rising above 0, y at least 0 (above 0 where `positive`) and
// not all 0.
struct TwoColumns {
    std::vector<double> x, y;
};

TwoColumns read_two_columns(const std::string& file, const char* kind, const char* x_name, const char* x_unit,
                            const char* y_name, bool positive) {
    const Table table = read_table_file(file, {}, kind);
    require_readable(table);
    if (table.width != 2)
        throw InputError(file + ": " + std::to_string(table.width) + " columns; a " + kind + " has two, " + x_name +
                         " (" + x_unit + ") and " + y_name);
    if (table.records.size() < 2) throw InputError(file + ": fewer than two rows of " + x_name + " and " + y_name);
    TwoColumns columns;
    bool any = false;
    for (const TableRecord& record : table.records) {
        const double x = record_value(table, record, 0), y = record_value(table, record, 1);
        if (!(x > 0))
            throw InputError(located(file, record.line, std::string(x_name) + " " + text_of(x) + " is not above 0"));
        if (!columns.x.empty() && !(x > columns.x.back()))
            throw InputError(located(file, record.line,
                                     std::string(x_name) + " " + text_of(x) + " does not rise from the row before"));
        if (positive ? !(y > 0) : !(y >= 0))
            throw InputError(located(file, record.line,
                                     std::string(y_name) + " " + text_of(y) + (positive ? " is not above 0" : " is below 0")));
        any = any || y > 0;
        columns.x.push_back(x);
        columns.y.push_back(y);
    }
    if (!any) throw InputError(file + ": every " + y_name + " is 0");
    return columns;
}

RvtMotion target_motion(const RvtInput& input) {
    const TwoColumns table =
        read_two_columns(input.psa_file, "response spectrum file", "period", "s", "PSA (g)", true);
    TargetSpectrum target{table.x, table.y, *input.duration_s};
    const CompatibleFas fas = spectrum_compatible_fas(target, input.peak_factor);
    RvtMotion motion = fas.motion;
    motion.name = "FAS compatible with " + input.psa_file;
    motion.target_fit = TargetFit{target.period_s, target.psa_g, fas.psa_g, fas.largest_misfit_percent,
                                  fas.worst_period_s, fas.iterations};
    return motion;
}

RvtMotion table_motion(const RvtInput& input) {
    const TwoColumns table =
        read_two_columns(input.fas_file, "Fourier amplitude file", "frequency", "Hz", "amplitude", false);
    const std::vector<double>& f = table.x;
    const std::vector<double>& a = table.y;

    RvtMotion motion;
    motion.name = input.fas_file;
    motion.duration_s = *input.duration_s;
    motion.frequency_hz = rvt_frequencies();
    // Log-log between rows (straight lines on the plot engineers draw them
    // on); linear where an end of the interval is 0.
    std::size_t row = 0;
    for (double frequency : motion.frequency_hz) {
        if (frequency < f.front() || frequency > f.back()) {
            motion.fas_g_s.push_back(0.0);
            continue;
        }
        while (row + 2 < f.size() && frequency > f[row + 1]) ++row;
        const double t = std::log(frequency / f[row]) / std::log(f[row + 1] / f[row]);
        motion.fas_g_s.push_back(a[row] > 0 && a[row + 1] > 0
                                     ? std::exp((1 - t) * std::log(a[row]) + t * std::log(a[row + 1]))
                                     : (1 - t) * a[row] + t * a[row + 1]);
    }
    return motion;
}

}  // namespace

RvtInput parse_rvt_input(const std::string& text, const std::string& option) {
    RvtInput input;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            throw InputError(option + ": '" + item + "' is not KEY=VALUE (keys: magnitude, distance, fas, psa, "
                             "duration, peak_factor)");
        const std::string key = item.substr(0, equals), value = item.substr(equals + 1);
        if (key == "magnitude") {
            input.magnitude = number_value(option, key, value);
            if (!(*input.magnitude >= 3 && *input.magnitude <= 9))
                throw InputError(option + ": magnitude=" + value + " is outside 3 to 9");
        } else if (key == "distance") {
            input.distance_km = number_value(option, key, value);
            if (!(*input.distance_km > 0 && *input.distance_km <= 500))
                throw InputError(option + ": distance=" + value + " is not a distance above 0 and at most 500 km");
        } else if (key == "duration") {
            input.duration_s = number_value(option, key, value);
            if (!(*input.duration_s > 0 && *input.duration_s <= 1000))
                throw InputError(option + ": duration=" + value + " is not a duration above 0 and at most 1000 s");
        } else if (key == "fas") {
            if (value.empty()) throw InputError(option + ": fas= needs a file name");
            input.fas_file = value;
        } else if (key == "psa") {
            if (value.empty()) throw InputError(option + ": psa= needs a file name");
            input.psa_file = value;
        } else if (key == "peak_factor") {
            if (value == "cartwright-longuet-higgins") input.peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
            else if (value == "vanmarcke") input.peak_factor = PeakFactorMethod::vanmarcke;
            else throw InputError(option + ": peak_factor=" + value + " is neither cartwright-longuet-higgins nor vanmarcke");
        } else {
            throw InputError(option + ": unknown key '" + key + "' (keys: magnitude, distance, fas, psa, "
                             "duration, peak_factor)");
        }
    }
    if (!input.fas_file.empty() && !input.psa_file.empty())
        throw InputError(option + ": fas and psa are two inputs; give one");
    const std::string& file = input.fas_file.empty() ? input.psa_file : input.fas_file;
    const char* key = input.fas_file.empty() ? "psa" : "fas";
    if (!file.empty()) {
        if (input.distance_km)
            throw InputError(option + ": distance is the point source's, not a " + key + " table's");
        if (!input.duration_s)
            throw InputError(option + ": " + key + "=" + file + " needs duration=S, the strong motion's");
    } else if (input.duration_s) {
        throw InputError(option + ": duration is a fas or psa table's; the point source's is 1/fc + 0.05 R");
    }
    return input;
}

RvtMotion rvt_motion(const RvtInput& input) {
    if (!input.fas_file.empty()) return table_motion(input);
    if (!input.psa_file.empty()) return target_motion(input);
    PointSource source;
    if (input.magnitude) source.magnitude = *input.magnitude;
    if (input.distance_km) source.distance_km = *input.distance_km;
    return point_source_rvt_motion(source);
}

std::optional<double> rvt_magnitude(const RvtInput& input) {
    if (input.magnitude) return input.magnitude;
    if (input.fas_file.empty() && input.psa_file.empty()) return PointSource{}.magnitude;
    return std::nullopt;
}

}  // namespace dampmatch_site
