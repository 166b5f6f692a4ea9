#pragma once
// Spectral moments of a Fourier amplitude spectrum: what random vibration
// theory knows of a motion, m_k = 2 * integral of (2 pi f)^k |A(f)|^2 df.
#include <vector>

namespace dampmatch_site {

struct SpectralMoments {
    double m0 = 0, m1 = 0, m2 = 0, m4 = 0;
};

// The amplitudes at increasing frequencies (Hz), integrated by the trapezoid
// rule in log frequency, so that a log-spaced grid resolves narrow peaks.
SpectralMoments spectral_moments(const std::vector<double>& frequency_hz, const std::vector<double>& amplitude);

}  // namespace dampmatch_site
