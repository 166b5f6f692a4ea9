#pragma once
// How a sublayer's strain is spread over frequency, for the
// frequency-dependent equivalent-linear method: its Fourier amplitude
// smoothed and normalized by its level at low frequency, so that the
// effective strain times the shape is the strain each frequency sets G and
// damping by (Kausel and Assimaki 2002).
#include <vector>

namespace dampmatch_site {

struct StrainSpectrumShape {
    std::vector<double> frequency_hz;  // ascending, evenly in log
    std::vector<double> ratio;         // 1 up to the smoothed spectrum's peak, non-increasing beyond
};

// From the amplitudes at bins 0, df, 2 df, ...: smoothed with the
// Konno-Ohmachi window (b = 20) at 10 frequencies a decade from 0.1 Hz to
// nine tenths of the last bin, divided by the largest smoothed value and
// kept from rising again past it. A spectrum of zeros has the shape 1.
StrainSpectrumShape strain_spectrum_shape(const std::vector<double>& amplitude, double df_hz);

// Interpolated linearly in log frequency; 1 below the first frequency, the
// last ratio above the last; 1 for an empty shape.
double shape_at(const StrainSpectrumShape& shape, double frequency_hz);

}  // namespace dampmatch_site
