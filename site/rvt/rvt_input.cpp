#include "rvt/rvt_input.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/number_text.hpp"
#include "motion/acceleration_units.hpp"
#include "motion/motion_checks.hpp"
#include "profile/rvt_keys.hpp"
#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"
#include "rvt/rvt_response_spectrum.hpp"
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

// "magnitude, distance, fas, ...": every key, for messages.
std::string rvt_keys_text() {
    std::string text;
    for (const RvtKeyName& name : rvt_key_names()) text += (text.empty() ? "" : ", ") + std::string(name.key);
    return text;
}

double number_in(const std::string& option, const std::string& key, const std::string& value, double lower,
                 double upper, bool lower_included, const char* what) {
    const double number = number_value(option, key, value);
    if (!((lower_included ? number >= lower : number > lower) && number <= upper))
        throw InputError(option + ": " + key + "=" + value + " is not " + what);
    return number;
}

// The longest period the RVT frequencies (from 0.01 Hz) reach.
constexpr double longest_target_period_s = 100.0;

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name without its unit, in lower case: "frequency" for "Frequency (Hz)".
std::string bare_name(const std::string& name) {
    std::string bare = lowercase(name.substr(0, name.find_first_of("([")));
    while (!bare.empty() && (bare.back() == ' ' || bare.back() == '\t')) bare.pop_back();
    return bare;
}

bool names_frequency(const std::string& name) {
    const std::string bare = bare_name(name);
    return bare == "f" || bare.compare(0, 4, "freq") == 0;
}

bool names_period(const std::string& name) { return bare_name(name).compare(0, 6, "period") == 0; }

// What a table's columns hold: periods and PSA, or frequencies and Fourier
// amplitudes.
enum class TableKind { psa, fas };

struct TableColumns {
    std::vector<double> x, y;  // periods in s or frequencies in Hz; PSA in g or amplitudes in g·s
    bool y_units_given = false;
    int header_line = 0;
};

// The first column's unit from its header name: seconds per unit of the
// periods, 1 for the frequencies (Hz only).
double x_scale(const std::string& file, int line, const std::string& name, TableKind kind) {
    const std::string column = "the column '" + printable(name) + "'";
    const std::string unit = unit_in_name(name);
    const std::optional<double> seconds = seconds_per_unit(unit);
    const bool hertz = lowercase(unit) == "hz";
    if (kind == TableKind::psa) {
        if (hertz || names_frequency(name))
            throw InputError(located(file, line, column + " holds frequencies; a psa= table's first column is the "
                                                          "period, in s or ms"));
        if (unit.empty()) return 1;
        if (seconds) return *seconds;
        throw InputError(located(file, line, column + " is in '" + printable(unit) + "', not in s or ms"));
    }
    if (seconds || names_period(name))
        throw InputError(located(file, line, column + " holds periods; a fas= table's first column is the "
                                                      "frequency, in Hz"));
    if (unit.empty() || hertz) return 1;
    throw InputError(located(file, line, column + " is in '" + printable(unit) + "', not in Hz"));
}

// The second column's unit from its header name, or nothing when it gives
// none.
std::optional<AccelerationUnit> y_unit(const std::string& file, int line, const std::string& name, TableKind kind) {
    const std::string unit = unit_in_name(name);
    if (unit.empty()) return std::nullopt;
    const std::string column = "the column '" + printable(name) + "'";
    if (kind == TableKind::psa) {
        const UnitReading reading = read_unit(unit);
        if (reading.quantity == Quantity::acceleration) return reading.unit;
        throw InputError(located(file, line, column + " is in '" + printable(unit) +
                                                 "', not in g, m/s2, cm/s2 or gal"));
    }
    if (const std::optional<AccelerationUnit> amplitude = fourier_amplitude_unit(unit)) return amplitude;
    throw InputError(located(file, line, column + " is in '" + printable(unit) +
                                             "', not in g·s, m/s or cm/s (an acceleration times seconds)"));
}

// Two columns: x rising above 0, y at least 0 (above 0 for a PSA) and not
// all 0, checked as the file writes them and then read in s or Hz and in g
// or g·s by the units of the header's names.
TableColumns read_two_columns(const std::string& file, TableKind kind) {
    const bool psa = kind == TableKind::psa;
    const char* x_name = psa ? "period" : "frequency";
    const char* y_name = psa ? "PSA" : "amplitude";
    const Table table = read_table_file(file, {}, psa ? "response spectrum file" : "Fourier amplitude file");
    require_readable(table);
    if (table.width != 2)
        throw InputError(file + ": " + std::to_string(table.width) + " columns; a " +
                         (psa ? "response spectrum file has two, period (s) and PSA (g)"
                              : "Fourier amplitude file has two, frequency (Hz) and amplitude (g·s)"));
    if (table.records.size() < 2)
        throw InputError(file + ": fewer than two rows of " + x_name + " and " + y_name);
    TableColumns columns;
    columns.header_line = table.header_line;
    double x_per_unit = 1, y_per_g = 1;
    if (!table.header.empty()) {
        x_per_unit = x_scale(file, table.header_line, table.header[0], kind);
        const std::optional<AccelerationUnit> unit = y_unit(file, table.header_line, table.header[1], kind);
        columns.y_units_given = unit.has_value();
        y_per_g = units_per_g(unit.value_or(AccelerationUnit::g));
    }
    const std::string x_unit = psa ? (x_per_unit == 1 ? " s" : " ms") : " Hz";
    bool any = false;
    double last_x = 0;
    for (const TableRecord& record : table.records) {
        const double x = record_value(table, record, 0), y = record_value(table, record, 1);
        if (!(x > 0))
            throw InputError(located(file, record.line, std::string(x_name) + " " + text_of(x) + " is not above 0"));
        if (!columns.x.empty() && !(x > last_x))
            throw InputError(located(file, record.line,
                                     std::string(x_name) + " " + text_of(x) + " does not rise from the row before"));
        if (psa ? !(y > 0) : !(y >= 0))
            throw InputError(located(file, record.line,
                                     std::string(y_name) + " " + text_of(y) + (psa ? " is not above 0" : " is below 0")));
        if (psa && x * x_per_unit > longest_target_period_s)
            throw InputError(located(file, record.line,
                                     "period " + text_of(x) + x_unit + " is above " + text_of(longest_target_period_s) +
                                         " s, the longest the RVT frequencies (from 0.01 Hz) reach" +
                                         (x_per_unit == 1 ? " (periods in ms? say so in the header: 'Period (ms)')" : "")));
        any = any || y > 0;
        last_x = x;
        columns.x.push_back(x * x_per_unit);
        columns.y.push_back(y_per_g == 1 ? y : y / y_per_g);
    }
    if (!any) throw InputError(file + ": every " + y_name + " is 0");
    return columns;
}

// Refuses, or warns about, an input whose PGA is more than any record's, as
// a motion's peak is checked: most likely a table in cm/s2 or m/s2 (cm/s or
// m/s) read as g (g·s).
void check_input_pga(RvtMotion& motion, const std::string& file, TableKind kind, bool units_given,
                     PeakFactorMethod method) {
    const double pga = rvt_peak(method, motion.frequency_hz, motion.fas_g_s, motion.duration_s);
    const bool psa = kind == TableKind::psa;
    const PeakToCheck peak{pga, "the input PGA", units_given,
                           psa ? "give the PSA's units in the header, as 'Period (s),PSA (cm/s2)'"
                               : "give the amplitudes' units in the header, as 'Frequency (Hz),FAS (cm/s)'",
                           psa ? unit_name : fourier_amplitude_unit_name};
    if (const std::optional<std::string> warning = implausible_peak_warning(file, peak))
        motion.warnings.push_back(*warning);
}

RvtMotion target_motion(const RvtInput& input) {
    const TableColumns table = read_two_columns(input.psa_file, TableKind::psa);
    TargetSpectrum target{table.x, table.y, *input.duration_s};
    const CompatibleFas fas = spectrum_compatible_fas(target, input.peak_factor, 0.5, 40, input.oscillator);
    RvtMotion motion = fas.motion;
    motion.name = "FAS compatible with " + input.psa_file;
    motion.target_fit = TargetFit{target.period_s, target.psa_g, fas.psa_g, fas.largest_misfit_percent,
                                  fas.worst_period_s, fas.iterations};
    check_input_pga(motion, input.psa_file, TableKind::psa, table.y_units_given, input.peak_factor);
    if (fas.largest_misfit_percent > target_fit_warning_percent)
        motion.warnings.push_back(input.psa_file + ": the compatible FAS misses the target PSA by up to " +
                                  number_text(fas.largest_misfit_percent, 3) + " % (at " +
                                  number_text(fas.worst_period_s, 4) + " s), more than the " +
                                  number_text(target_fit_warning_percent) +
                                  " % a fit is held to; target_fit.csv gives it at every period");
    return motion;
}

RvtMotion table_motion(const RvtInput& input) {
    const TableColumns table = read_two_columns(input.fas_file, TableKind::fas);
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
    if (std::all_of(motion.fas_g_s.begin(), motion.fas_g_s.end(), [](double a) { return a == 0; }))
        throw InputError(input.fas_file + ": no amplitude above 0 lies within the RVT frequencies, 0.01 to 100 Hz "
                         "(the table's frequencies run from " + text_of(f.front()) + " to " + text_of(f.back()) + " Hz" +
                         "; frequencies in another unit than Hz?)");
    check_input_pga(motion, input.fas_file, TableKind::fas, table.y_units_given, input.peak_factor);
    return motion;
}

void reject_twice(const RvtItems& items, const std::string& option) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (items[j].first == items[i].first)
                throw InputError(option + ": " + items[i].first + " is given twice (" + items[i].first + "=" +
                                 items[j].second + " and " + items[i].first + "=" + items[i].second + ")");
        }
    }
}

}  // namespace

RvtItems rvt_items(const std::string& text, const std::string& option) {
    RvtItems items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) {
            // "fas=site 1,2.csv": the comma of a file's name cut it in two.
            const bool after_file = !items.empty() && (items.back().first == "fas" || items.back().first == "psa");
            throw InputError(option + ": '" + item + "' is not KEY=VALUE (keys: " + rvt_keys_text() + ")" +
                             (after_file ? "; a ',' separates the keys, so a file name cannot hold one: rename '" +
                                               items.back().second + "," + item + "'" +
                                               (option == "--rvt" ? "" : ", or give the keys as a dict")
                                         : ""));
        }
        items.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    }
    return items;
}

RvtInput parse_rvt_input(const std::string& text, const std::string& option) {
    return rvt_input_from_items(rvt_items(text, option), option);
}

RvtInput rvt_input_from_items(const RvtItems& items, const std::string& option) {
    reject_twice(items, option);
    std::vector<RvtKeyGiven> keys;
    for (const auto& [key, value] : items) keys.push_back({key, value, option});
    return rvt_input_from_keys(keys, option);
}

namespace {

// One key's value read into `input`, or an error naming it by its place.
void read_rvt_key(RvtInput& input, const RvtKeyGiven& given) {
    const std::string& key = given.key;
    const std::string& value = given.value;
    const std::string& option = given.by;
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
    } else if (key == "stress_drop") {
        input.stress_drop_bar = number_in(option, key, value, 1, 1000, true, "a stress drop of 1 to 1000 bar");
    } else if (key == "kappa") {
        input.kappa_s = number_in(option, key, value, 0, 0.2, true, "a kappa of 0 to 0.2 s");
    } else if (key == "q0") {
        input.q0 = number_in(option, key, value, 0, 10000, false, "a Q0 above 0 and at most 10000");
    } else if (key == "eta") {
        input.eta = number_in(option, key, value, 0, 1, true, "an exponent of Q(f) = Q0 f^eta from 0 to 1");
    } else if (key == "hinge") {
        input.hinge_km = number_in(option, key, value, 0, 500, false, "a hinge distance above 0 and at most 500 km");
    } else if (key == "crustal_amplification") {
        if (value == "none") input.crustal_amplification = CrustalAmplification::none;
        else if (value == "generic-rock") input.crustal_amplification = CrustalAmplification::generic_rock;
        else if (value == "very-hard-rock") input.crustal_amplification = CrustalAmplification::very_hard_rock;
        else throw InputError(option + ": crustal_amplification=" + value + " is none, generic-rock or very-hard-rock");
    } else if (key == "duration_model") {
        const DurationModel models[] = {DurationModel::boore_joyner_1984, DurationModel::liu_pezeshk_1999,
                                        DurationModel::boore_thompson_2012, DurationModel::boore_thompson_2015};
        const auto named = std::find_if(std::begin(models), std::end(models),
                                        [&value = value](DurationModel m) { return duration_model_name(m) == value; });
        if (named == std::end(models))
            throw InputError(option + ": duration_model=" + value + " is not boore-joyner-1984, liu-pezeshk-1999, "
                             "boore-thompson-2012 or boore-thompson-2015");
        input.oscillator.model = *named;
    } else if (key == "region") {
        if (value == "wna") input.region = CrustRegion::wna;
        else if (value == "cena") input.region = CrustRegion::cena;
        else throw InputError(option + ": region=" + value + " is neither wna (western North America) nor cena "
                              "(central and eastern North America)");
    } else if (key == "site_duration") {
        if (value != "wang-rathje-2018")
            throw InputError(option + ": site_duration=" + value + " is not wang-rathje-2018 (the one form offered)");
        input.site_duration = true;
    } else if (key == "peak_factor") {
        if (value == "cartwright-longuet-higgins") input.peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
        else if (value == "vanmarcke") input.peak_factor = PeakFactorMethod::vanmarcke;
        else throw InputError(option + ": peak_factor=" + value + " is neither cartwright-longuet-higgins nor vanmarcke");
    } else {
        throw InputError(option + ": unknown key '" + key + "' (keys: " + rvt_keys_text() + ")");
    }
}

}  // namespace

RvtInput rvt_input_from_keys(const std::vector<RvtKeyGiven>& keys, const std::string& together) {
    RvtInput input;
    for (const RvtKeyGiven& given : keys) read_rvt_key(input, given);
    if (!input.fas_file.empty() && !input.psa_file.empty())
        throw InputError(together + ": fas and psa are two inputs; give one");
    const std::string& file = input.fas_file.empty() ? input.psa_file : input.fas_file;
    const char* key = input.fas_file.empty() ? "psa" : "fas";
    const bool boore_thompson = is_boore_thompson(input.oscillator.model);
    const std::string model = duration_model_name(input.oscillator.model);
    if (!file.empty()) {
        if (input.distance_km && !boore_thompson)
            throw InputError(together + ": distance is the point source's, not a " + key + " table's (with duration_model=" +
                             "boore-thompson-2012 or -2015 it is the one their durations are taken at)");
        if (!input.duration_s)
            throw InputError(together + ": " + key + "=" + file + " needs duration=S, the strong motion's");
        const std::pair<const char*, bool> source_keys[] = {
            {"stress_drop", input.stress_drop_bar.has_value()}, {"kappa", input.kappa_s.has_value()},
            {"q0", input.q0.has_value()}, {"eta", input.eta.has_value()}, {"hinge", input.hinge_km.has_value()},
            {"crustal_amplification", input.crustal_amplification.has_value()}};
        for (const auto& [source_key, given] : source_keys)
            if (given) throw InputError(together + ": " + source_key + " is the point source's, not a " + key + " table's");
        if (boore_thompson && (!input.magnitude || !input.distance_km))
            throw InputError(together + ": duration_model=" + model + " beside a " + key +
                             " table needs the magnitude= and distance= its durations are taken at");
    } else if (input.duration_s) {
        throw InputError(together + ": duration is a fas or psa table's; the point source's is 1/fc + 0.05 R");
    }
    if (input.region && !boore_thompson)
        throw InputError(together + ": region is Boore and Thompson's (duration_model=boore-thompson-2012 or -2015), "
                         "not " + model + "'s");
    if (boore_thompson) {
        if (!input.region)
            throw InputError(together + ": duration_model=" + model + " needs region=wna or region=cena (the crust its "
                             "coefficients were fit for)");
        const double magnitude = input.magnitude.value_or(PointSource{}.magnitude);
        const double distance_km = input.distance_km.value_or(PointSource{}.distance_km);
        const std::optional<std::array<double, 7>> c =
            boore_thompson_coefficients(input.oscillator.model, *input.region, magnitude, distance_km);
        if (!c)
            throw InputError(together + ": duration_model=" + model + " at magnitude " + text_of(magnitude) + " and " +
                             text_of(distance_km) + " km is outside its coefficients' range (magnitude " +
                             (input.oscillator.model == DurationModel::boore_thompson_2012 ? "4" : "2") +
                             " to 8, distance 2 to 1262 km)");
        input.oscillator.c = *c;
        input.oscillator.region = *input.region;
    }
    return input;
}

PointSource rvt_point_source(const RvtInput& input) {
    PointSource source;
    if (input.magnitude) source.magnitude = *input.magnitude;
    if (input.distance_km) source.distance_km = *input.distance_km;
    if (input.stress_drop_bar) source.stress_drop_bar = *input.stress_drop_bar;
    if (input.kappa_s) source.kappa_s = *input.kappa_s;
    if (input.q0) source.q0 = *input.q0;
    if (input.eta) source.eta = *input.eta;
    source.hinge_km = input.hinge_km;
    if (input.crustal_amplification) source.amplification = *input.crustal_amplification;
    return source;
}

RvtMotion rvt_motion(const RvtInput& input) {
    if (!input.fas_file.empty()) return table_motion(input);
    if (!input.psa_file.empty()) return target_motion(input);
    return point_source_rvt_motion(rvt_point_source(input));
}

RvtInput run_rvt_input(const Profile& profile, const RvtItems& given, const std::string& option) {
    if (!profile.rvt) return rvt_input_from_items(given, option);
    reject_twice(given, option);
    std::vector<RvtKeyGiven> keys;
    RvtInput alone;  // each of the profile's values is checked, those given over it too
    for (const ProfileRvtKey& key : *profile.rvt) {
        keys.push_back({key.key, key.value, located_message(profile.source, key.line, "rvt")});
        read_rvt_key(alone, keys.back());
    }
    for (const auto& [key, value] : given) {
        const auto over = std::find_if(keys.begin(), keys.end(), [&key = key](const RvtKeyGiven& k) { return k.key == key; });
        if (over != keys.end()) *over = {key, value, option};
        else keys.push_back({key, value, option});
    }
    const std::string together = given.empty() ? profile.source + ": [rvt]" : option + " over " + profile.source + "'s [rvt]";
    return rvt_input_from_keys(keys, together);
}

std::optional<double> rvt_magnitude(const RvtInput& input) {
    if (input.magnitude) return input.magnitude;
    if (input.fas_file.empty() && input.psa_file.empty()) return PointSource{}.magnitude;
    return std::nullopt;
}

}  // namespace dampmatch_site
