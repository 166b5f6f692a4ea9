#pragma once
// What a user must know about a curve set before giving it to a host: values
// the model cannot make sense of (errors) and values it will follow in a way
// the user may not expect (warnings).
#include <string>
#include <vector>

#include "curve_sets/curve_set_reading.hpp"

namespace dampmatch_site {

enum class Severity { error, warning };

struct CheckMessage {
    Severity severity;
    int line;  // 0 when the message concerns the file as a whole
    std::string text;
};

// Unit sense: a table whose largest strain is below this (in percent) looks
// like strains given as plain ratios (a table in percent reaches well into the
// nonlinear range, 1 % and more; one in ratios ends near 0.01 to 0.05); one whose damping never exceeds this
// (in percent) while G/Gmax falls below 0.5 looks like damping given as a
// fraction; one whose G/Gmax exceeds this looks like G/Gmax in percent.
constexpr double strains_look_like_ratios_below_percent = 0.1;
constexpr double damping_looks_like_fraction_up_to_percent = 1;
constexpr double ratios_look_like_percent_above = 1.5;

// Read problems first (as errors), then row by row, in file order, then the
// warnings about units.
std::vector<CheckMessage> check_curve_set(const CurveSetInput& input);

// The damping ratio (as a fraction) from which unload/reload branches of a
// chord of normalized slope m are no longer monotonic: the stress passes the
// loop tip and comes back.
double monotonic_damping_bound(double chord_slope);

// "SOURCE:LINE: error: TEXT"
std::string format_message(const std::string& source, const CheckMessage& message);

}  // namespace dampmatch_site
