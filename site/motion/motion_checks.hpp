#pragma once
// What every input motion must be before an analysis sizes anything after
// it: a step an accelerogram can have, some shaking, and a peak in g that
// says the units were right.
#include <string>

#include "motion/motion.hpp"

namespace dampmatch_site {

// 100 kHz to 1 Hz sampling: outside, a record is not an accelerogram, or its
// times are in another unit (ms for s), and the analysis would size its
// arrays after nonsense.
constexpr double min_motion_step_s = 1e-5;
constexpr double max_motion_step_s = 1.0;

// Above this a peak in g is more likely a record in cm/s^2 or m/s^2.
constexpr double largest_plausible_peak_g = 3.0;

// Throws InputError "WHERE: ..." for a step that is not finite and within
// the bounds above; `where` names what gave it ("--dt 10", "rec.txt:4: DT= 10").
void require_motion_step(double dt_s, const std::string& where);

// Where a motion's units came from, for the peak check.
struct UnitsGiven {
    bool given = false;           // by the file or by the caller
    std::string units_option;     // how to give them, for the hint: "--motion-units"
};

// Throws InputError "SOURCE: ..." for a motion of zeros, and for a peak above
// 3 g when no units were given, with the units that would make it plausible;
// with units given such a peak is a warning in motion.warnings.
void require_plausible_accelerations(Motion& motion, const std::string& source, const UnitsGiven& units);

}  // namespace dampmatch_site
