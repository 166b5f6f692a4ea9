#pragma once
// A motion made to start and end at rest: its ends tapered, then a
// polynomial fitted to its displacement taken off, so that its velocity and
// displacement, integrated from rest as every output integrates them, are
// zero at the last sample too.
#include <vector>

namespace dampmatch_site {

// Multiplies the first and the last `fraction` of the samples by a half
// cosine rising from 0 (and falling to it): the ends start and stop at zero.
void taper_ends(std::vector<double>& samples, double fraction);

// Takes off the acceleration of the least-squares fit to the displacement of
// p(t) = c3 (t/T)^3 + ... + c6 (t/T)^6, constrained so that the corrected
// motion ends with zero velocity, displacement and acceleration. Its
// acceleration and slope are zero at t = 0, so that the start stays as it is.
// The fit is made on the histories the trapezoid and average-acceleration
// steps give (integrate_from_rest), so that the end values are zero in those
// steps to rounding, not only in the limit of a small step.
void correct_baseline(std::vector<double>& accel_g, double dt_s);

}  // namespace dampmatch_site
