#pragma once
// Peak factors: the expected largest absolute value of a stationary Gaussian
// motion of a given duration over its rms value.
#include <string>

#include "rvt/spectral_moments.hpp"

namespace dampmatch_site {

enum class PeakFactorMethod {
    cartwright_longuet_higgins,  // the distribution of maxima of any bandwidth
    vanmarcke,                   // first passage, with the clumping of crossings of narrow-band motions
};

// "cartwright-longuet-higgins" / "vanmarcke".
std::string peak_factor_method_name(PeakFactorMethod method);

// From the numbers of zero crossings and of extrema in the duration.
double cartwright_longuet_higgins_peak_factor(double zero_crossings, double extrema);

// From the number of zero crossings and the bandwidth sqrt(1 - m1^2 / (m0 m2)).
double vanmarcke_peak_factor(double zero_crossings, double bandwidth);

// The peak factor of a motion with these moments over `duration_s`.
double peak_factor(PeakFactorMethod method, const SpectralMoments& moments, double duration_s);

}  // namespace dampmatch_site
