#pragma once
// Fourier transforms of sampled motions (Eigen's FFT), scaled as the
// continuous transform: X(f) = sum x_k exp(-2 pi i f t_k) dt.
#include <complex>
#include <cstddef>
#include <vector>

namespace dampmatch_site {

// One-sided: bins 0 .. n/2 of an n-point transform, bin k at k * df_hz.
struct Spectrum {
    double df_hz = 0;
    std::vector<std::complex<double>> values;
};

// A length of at least `minimum` that the FFT handles fast.
std::size_t fft_length(std::size_t minimum);

// Zero-pads the samples to `length` (>= samples.size()).
Spectrum forward_spectrum(const std::vector<double>& samples, double dt_s, std::size_t length);

// The first `count` samples of the inverse of a one-sided spectrum of an
// n-point transform.
std::vector<double> inverse_spectrum(const Spectrum& spectrum, std::size_t length, double dt_s, std::size_t count);

// Konno-Ohmachi smoothing of amplitudes given at `frequency_hz`, evaluated at
// `at_hz`: weights (sin(b log10(f/fc)) / (b log10(f/fc)))^4, normalised.
// The frequencies ascend; bins at 0 Hz carry no weight, and at fc <= 0 the
// lowest bin's amplitude stands for the smoothed one.
std::vector<double> konno_ohmachi(const std::vector<double>& frequency_hz, const std::vector<double>& amplitude,
                                  const std::vector<double>& at_hz, double bandwidth = 40.0);

}  // namespace dampmatch_site
