#include "motion/motion_checks.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "motion/acceleration_units.hpp"
#include "motion/motion_reading.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

}  // namespace

void require_motion_step(double dt_s, const std::string& where) {
    if (!(dt_s > 0) || !std::isfinite(dt_s)) {
        throw InputError(where + ": the time step " + number_text(dt_s, 4) + " s is not a positive number");
    }
    if (dt_s < min_motion_step_s) {
        throw InputError(where + ": a time step of " + number_text(dt_s, 4) + " s is below " + number_text(min_motion_step_s, 4) +
                         " s, finer than accelerograms are sampled (time in other units than seconds?)");
    }
    if (dt_s > max_motion_step_s) {
        throw InputError(where + ": a time step of " + number_text(dt_s, 4) + " s is above " + number_text(max_motion_step_s, 4) +
                         " s, too coarse to carry an earthquake's shaking (time in ms?)");
    }
}

void require_plausible_accelerations(Motion& motion, const std::string& source, const UnitsGiven& units) {
    const double peak = peak_abs(motion.accel_g);
    if (peak == 0) {
        throw InputError(source + ": every acceleration is zero: a motion of zeros gives no response to analyse");
    }
    if (peak <= largest_plausible_peak_g) return;
    const std::string what = "the peak acceleration is " + number_text(peak, 4) + " g, above " +
                             number_text(largest_plausible_peak_g, 4) + " g";
    if (units.given) {
        motion.warnings.push_back(source + ": " + what + " (as the units given say)");
        return;
    }
    std::string hint;
    for (AccelerationUnit unit : {AccelerationUnit::m_s2, AccelerationUnit::cm_s2}) {
        const double in_g = peak / units_per_g(unit);
        if (in_g > largest_plausible_peak_g) continue;
        hint += (hint.empty() ? "" : ", ") + std::string("in ") + unit_name(unit) + " it is " + number_text(in_g, 4) + " g";
    }
    if (hint.empty()) hint = "no unit of acceleration makes it plausible";
    throw InputError(source + ": " + what + " (" + hint + "): give the units with " + units.units_option +
                     " g, m/s2 or cm/s2");
}

}  // namespace dampmatch_site
