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

// Read problems first (as errors), then row by row, in file order.
std::vector<CheckMessage> check_curve_set(const CurveSetInput& input);

// The damping ratio (as a fraction) from which unload/reload branches of a
// chord of normalized slope m are no longer monotonic: the stress passes the
// loop tip and comes back.
double monotonic_damping_bound(double chord_slope);

// "SOURCE:LINE: error: TEXT"
std::string format_message(const std::string& source, const CheckMessage& message);

}  // namespace dampmatch_site
