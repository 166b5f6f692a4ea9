#pragma once
// What an RVT run is given, as the command and Python spell it:
// "magnitude=6.5,distance=20" (the built-in point source) or
// "fas=FILE,duration=S" (a table of frequency in Hz and Fourier amplitude in
// g·s) or "psa=FILE,duration=S" (a target 5 %-damped response spectrum:
// period in s and PSA in g), with "peak_factor=vanmarcke" to change the peak
// factors.
#include <optional>
#include <string>

#include "rvt/peak_factors.hpp"
#include "rvt/rvt_motion.hpp"

namespace dampmatch_site {

struct RvtInput {
    std::optional<double> magnitude, distance_km;  // the point source's (6.5, 20 km)
    std::string fas_file;
    std::string psa_file;
    std::optional<double> duration_s;  // a table's; required with fas or psa
    PeakFactorMethod peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
};

// Throws InputError naming `option`, the key and the value for a key it does
// not know, a value that is not a finite number, or keys that do not go
// together.
RvtInput parse_rvt_input(const std::string& text, const std::string& option);

// The point source's spectrum; or the table's (checked: two columns, rising
// frequencies above 0, amplitudes at least 0 and not all 0; a problem names
// the file and line), interpolated in log-log onto the RVT frequencies and 0
// outside the table; or the spectrum compatible with the target PSA table
// (rising periods above 0, PSA above 0), with its fit.
RvtMotion rvt_motion(const RvtInput& input);

// The magnitude given, for the equivalent-linear strain ratio.
std::optional<double> rvt_magnitude(const RvtInput& input);

}  // namespace dampmatch_site
