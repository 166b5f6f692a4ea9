#pragma once
// What an RVT run is given, as the command and Python spell it:
// "magnitude=6.5,distance=20" (the built-in point source) or
// "fas=FILE,duration=S" (a table of frequency in Hz and Fourier amplitude in
// g·s, m/s or cm/s) or "psa=FILE,duration=S" (a target 5 %-damped response
// spectrum: period in s or ms and PSA in g, m/s2, cm/s2 or gal), with
// "peak_factor=vanmarcke" to change the peak factors, "duration_model=" the
// oscillators' rms durations (with "region=" for Boore and Thompson's) and
// "site_duration=wang-rathje-2018" the surface's; the point source's
// parameters by "stress_drop=", "kappa=", "q0=", "eta=", "hinge=" and
// "crustal_amplification=". A table's units are
// read from its header's names, "Period (ms),PSA (gal)"; without units it is
// in s or Hz and g or g·s.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "profile/profile.hpp"
#include "rvt/oscillator_duration.hpp"
#include "rvt/peak_factors.hpp"
#include "rvt/rvt_motion.hpp"

namespace dampmatch_site {

struct RvtInput {
    std::optional<double> magnitude, distance_km;  // the point source's (6.5, 20 km)
    std::string fas_file;
    std::string psa_file;
    std::optional<double> duration_s;  // a table's; required with fas or psa
    PeakFactorMethod peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
    // The point source's, where given (else its defaults).
    std::optional<double> stress_drop_bar, kappa_s, q0, eta, hinge_km;
    std::optional<CrustalAmplification> crustal_amplification;
    // The oscillators' rms durations, with Boore and Thompson's coefficients
    // at the magnitude and distance; and the column's addition at the surface.
    OscillatorDuration oscillator;
    std::optional<CrustRegion> region;
    bool site_duration = false;
};

// Throws InputError naming `option`, the key and the value for a key it does
// not know or that is given twice, a value that is not a finite number, or
// keys that do not go together; an item that is not KEY=VALUE after fas= or
// psa= is said to be most likely the rest of a file name with a comma.
RvtInput parse_rvt_input(const std::string& text, const std::string& option);

// The same from keys and values given apart (a Python dict): each value is
// taken whole, so a file name may hold a comma and a value cannot add keys.
using RvtItems = std::vector<std::pair<std::string, std::string>>;
RvtInput rvt_input_from_items(const RvtItems& items, const std::string& option);

// The text's KEY=VALUE items as given, not yet read (the errors of
// parse_rvt_input for an item that is not KEY=VALUE).
RvtItems rvt_items(const std::string& text, const std::string& option);

// One key with the place that gave it, which its messages name: "--rvt",
// "rvt", "site.toml:14: rvt".
struct RvtKeyGiven {
    std::string key, value, by;
};

// The keys read, each named in its errors by its own place, and checked
// together, naming `together` where they do not go together. No key is
// given twice.
RvtInput rvt_input_from_keys(const std::vector<RvtKeyGiven>& keys, const std::string& together);

// A run's input: the profile's [rvt] keys with those given (by `option`:
// "--rvt", "rvt") over them key by key; only those given when the profile
// has no [rvt]. A profile's key is named in its errors by its file and line.
RvtInput run_rvt_input(const Profile& profile, const RvtItems& given, const std::string& option);

// The point source's spectrum; or the table's (checked: two columns, rising
// frequencies above 0, amplitudes at least 0 and not all 0, units in the
// header that fit the columns; a problem names the file and line),
// interpolated in log-log onto the RVT frequencies and 0 outside the table;
// or the spectrum compatible with the target PSA table (rising periods above
// 0 and at most 100 s, PSA above 0), with its fit. A table's input PGA above
// 3 g is refused when its header gives no units, naming the units that would
// make it plausible, and is a warning in the motion's warnings when it does;
// a fit that misses its target by more than target_fit_warning_percent is a
// warning too.
RvtMotion rvt_motion(const RvtInput& input);

// What the point source is given: its defaults where the input says nothing.
PointSource rvt_point_source(const RvtInput& input);

// The magnitude given, for the equivalent-linear strain ratio.
std::optional<double> rvt_magnitude(const RvtInput& input);

}  // namespace dampmatch_site
