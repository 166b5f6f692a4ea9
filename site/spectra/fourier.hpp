#pragma once
// Fourier transforms of sampled motions (Eigen's FFT), scaled as the
// continuous transform: X(f) = sum x_k exp(-2 pi i f t_k) dt.
#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace dampmatch_site {

// One-sided: bins 0 .. n/2 of an n-point transform, bin k at k * df_hz.
struct Spectrum {
    double df_hz = 0;
    std::vector<std::complex<double>> values;
};

// A length of at least `minimum` that the FFT handles fast.
std::size_t fft_length(std::size_t minimum);

// The FFT's tables for one length and its work buffers, made once.
struct FourierPlan;

// Transforms of one length and step, its plan reused from one to the next.
struct FourierTransform {
    std::size_t length = 0;
    double dt_s = 0;
    std::shared_ptr<FourierPlan> plan;
};

FourierTransform make_fourier_transform(std::size_t length, double dt_s);

// Zero-pads the samples to the transform's length (>= samples.size()) into
// `spectrum`, whose storage is reused.
void forward_spectrum(const FourierTransform& transform, const std::vector<double>& samples, Spectrum& spectrum);

// The inverse of a one-sided spectrum of the transform's length: all its
// samples into `samples` (resized to the length; its storage is reused).
void inverse_spectrum(const FourierTransform& transform, const Spectrum& spectrum, std::vector<double>& samples);

// The largest |sample| of the first `count` of that inverse, the same bits as
// the peak of inverse_spectrum's samples, without scaling them all (`samples`
// is left holding them unscaled).
double inverse_spectrum_peak(const FourierTransform& transform, const Spectrum& spectrum, std::vector<double>& samples,
                             std::size_t count);

// One transform on its own, a plan made for it.
Spectrum forward_spectrum(const std::vector<double>& samples, double dt_s, std::size_t length);

// The first `count` samples of the inverse of a one-sided spectrum of an
// n-point transform, a plan made for it.
std::vector<double> inverse_spectrum(const Spectrum& spectrum, std::size_t length, double dt_s, std::size_t count);

// Konno-Ohmachi smoothing of amplitudes given at `frequency_hz`, evaluated at
// `at_hz`: weights (sin(b log10(f/fc)) / (b log10(f/fc)))^4, normalised.
// The frequencies ascend; bins at 0 Hz carry no weight, and at fc <= 0 the
// lowest bin's amplitude stands for the smoothed one.
std::vector<double> konno_ohmachi(const std::vector<double>& frequency_hz, const std::vector<double>& amplitude,
                                  const std::vector<double>& at_hz, double bandwidth = 40.0);

// The same windows' weights made once, for many spectra on the same bins
// smoothed at the same frequencies (each a bin count long, in memory: for a
// few dozen frequencies, not for thousands). Smoothing with them gives the
// bits the function above gives.
struct KonnoOhmachiWindows {
    struct Window {
        std::size_t first = 0;       // the bin of weight[0]
        std::vector<double> weight;  // of bins first, first + 1, ...
        double total = 0;
        bool lowest_bin = false;     // fc <= 0 or no bin above 0 Hz: the lowest bin's amplitude
    };
    std::size_t bins = 0;
    std::vector<Window> windows;  // one per frequency smoothed at
};

KonnoOhmachiWindows konno_ohmachi_windows(const std::vector<double>& frequency_hz, const std::vector<double>& at_hz,
                                          double bandwidth);
std::vector<double> konno_ohmachi(const KonnoOhmachiWindows& windows, const std::vector<double>& amplitude);
// Several spectra at once, each as the one above smooths it.
std::vector<std::vector<double>> konno_ohmachi(const KonnoOhmachiWindows& windows,
                                               const std::vector<std::vector<double>>& amplitudes);

}  // namespace dampmatch_site
