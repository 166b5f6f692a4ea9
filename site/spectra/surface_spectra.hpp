#pragma once
// The smoothed Fourier amplification every method reports of its surface
// motion against the input.
#include <vector>

#include "results/site_results.hpp"

namespace dampmatch_site {

// From 0.1 Hz to max_hz, 100 a decade spaced evenly in log.
std::vector<double> amplification_frequencies(double max_hz);

// Surface over input Fourier amplitude, each smoothed with the Konno-Ohmachi
// window (b = 40) before the division; theory is left empty.
Amplification fourier_amplification(const std::vector<double>& input_g, const std::vector<double>& surface_g,
                                    double dt_s, const std::vector<double>& at_hz);

}  // namespace dampmatch_site
