#include "spectra/fourier.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <unsupported/Eigen/FFT>

namespace dampmatch_site {

namespace {

bool has_only_small_factors(std::size_t n) {
    for (std::size_t factor : {2, 3, 5})
        while (n % factor == 0) n /= factor;
    return n == 1;
}

// What the inverse transform's sum is multiplied by: 1/n, as the FFT's own
// scaling forms it.
double inverse_per_point(std::size_t length) { return 1. / static_cast<double>(static_cast<Eigen::Index>(length)); }

}  // namespace

// A multiple of 4 (the transform of real samples then runs at half length)
// whose other factors are 2, 3 and 5, the radices the FFT has kernels for.
std::size_t fft_length(std::size_t minimum) {
    std::size_t quarter = std::max<std::size_t>(1, (minimum + 3) / 4);
    while (!has_only_small_factors(quarter)) ++quarter;
    return 4 * quarter;
}

struct FourierPlan {
    Eigen::FFT<double> fft;       // keeps its tables and scratch from one call to the next
    std::vector<double> padded;   // the samples and their zeros, length long
};

FourierTransform make_fourier_transform(std::size_t length, double dt_s) {
    if (length < 2) throw std::invalid_argument("make_fourier_transform: length " + std::to_string(length));
    auto plan = std::make_shared<FourierPlan>();
    plan->fft.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    // The inverse's 1/n is applied here, with the 1/dt after it, in one pass.
    plan->fft.SetFlag(Eigen::FFT<double>::Unscaled);
    return {length, dt_s, std::move(plan)};
}

void forward_spectrum(const FourierTransform& transform, const std::vector<double>& samples, Spectrum& spectrum) {
    const std::size_t length = transform.length;
    if (length < samples.size())
        throw std::invalid_argument("forward_spectrum: length " + std::to_string(length) + " is shorter than the " +
                                    std::to_string(samples.size()) + " samples");
    std::vector<double>& padded = transform.plan->padded;
    padded.resize(length);
    std::copy(samples.begin(), samples.end(), padded.begin());
    std::fill(padded.begin() + static_cast<std::ptrdiff_t>(samples.size()), padded.end(), 0.0);
    spectrum.df_hz = 1.0 / (static_cast<double>(length) * transform.dt_s);
    spectrum.values.resize(length / 2 + 1);
    transform.plan->fft.fwd(spectrum.values.data(), padded.data(), static_cast<Eigen::Index>(length));
    // The sum approximates the continuous integral: one dt per sample.
    for (auto& value : spectrum.values) value *= transform.dt_s;
}

void inverse_spectrum(const FourierTransform& transform, const Spectrum& spectrum, std::vector<double>& samples) {
    const std::size_t length = transform.length;
    if (spectrum.values.size() != length / 2 + 1)
        throw std::invalid_argument("inverse_spectrum: " + std::to_string(spectrum.values.size()) +
                                    " bins do not make a transform of " + std::to_string(length) + " samples");
    samples.resize(length);
    transform.plan->fft.inv(samples.data(), spectrum.values.data(), static_cast<Eigen::Index>(length));
    // The FFT's sum over n, divided by n; the continuous inverse integrates
    // over df = 1 / (n dt).
    const double per_point = inverse_per_point(length), per_dt = 1 / transform.dt_s;
    for (double& sample : samples) sample = sample * per_point * per_dt;
}

double inverse_spectrum_peak(const FourierTransform& transform, const Spectrum& spectrum, std::vector<double>& samples,
                             std::size_t count) {
    const std::size_t length = transform.length;
    if (spectrum.values.size() != length / 2 + 1 || count > length)
        throw std::invalid_argument("inverse_spectrum_peak: " + std::to_string(spectrum.values.size()) +
                                    " bins do not make a transform of " + std::to_string(length) +
                                    " samples with the first " + std::to_string(count) + " wanted");
    samples.resize(length);
    transform.plan->fft.inv(samples.data(), spectrum.values.data(), static_cast<Eigen::Index>(length));
    // Rounding is monotonic and symmetric: the largest |x| scaled is the
    // largest of the |x|s scaled, the same bits as scaling every sample.
    double peak = 0;
    for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(samples[k]));
    return peak * inverse_per_point(length) * (1 / transform.dt_s);
}

Spectrum forward_spectrum(const std::vector<double>& samples, double dt_s, std::size_t length) {
    if (length < samples.size() || length < 2)
        throw std::invalid_argument("forward_spectrum: length " + std::to_string(length) + " is shorter than the " +
                                    std::to_string(samples.size()) + " samples");
    Spectrum spectrum;
    forward_spectrum(make_fourier_transform(length, dt_s), samples, spectrum);
    return spectrum;
}

std::vector<double> inverse_spectrum(const Spectrum& spectrum, std::size_t length, double dt_s, std::size_t count) {
    if (length < 2 || spectrum.values.size() != length / 2 + 1 || count > length)
        throw std::invalid_argument("inverse_spectrum: " + std::to_string(spectrum.values.size()) +
                                    " bins do not make a transform of " + std::to_string(length) +
                                    " samples with the first " + std::to_string(count) + " wanted");
    std::vector<double> samples;
    inverse_spectrum(make_fourier_transform(length, dt_s), spectrum, samples);
    samples.resize(count);
    return samples;
}

namespace {

// sin(b (log f - log fc)) from sines and cosines of b log f taken once per
// bin, so that the inner loop calls no transcendental function.
struct WindowBins {
    std::ptrdiff_t first_positive = 0;
    std::vector<double> scaled_log, sine, cosine;
};

WindowBins window_bins(const std::vector<double>& frequency_hz, double bandwidth) {
    if (!std::is_sorted(frequency_hz.begin(), frequency_hz.end()))
        throw std::invalid_argument("konno_ohmachi: frequencies must ascend");
    if (!(bandwidth > 0)) throw std::invalid_argument("konno_ohmachi: bandwidth must be positive");
    WindowBins bins;
    bins.first_positive = std::upper_bound(frequency_hz.begin(), frequency_hz.end(), 0.0) - frequency_hz.begin();
    const std::size_t n = frequency_hz.size();
    bins.scaled_log.assign(n, 0.0);
    bins.sine.assign(n, 0.0);
    bins.cosine.assign(n, 0.0);
    for (std::size_t i = static_cast<std::size_t>(bins.first_positive); i < n; ++i) {
        bins.scaled_log[i] = bandwidth * std::log10(frequency_hz[i]);
        bins.sine[i] = std::sin(bins.scaled_log[i]);
        bins.cosine[i] = std::cos(bins.scaled_log[i]);
    }
    return bins;
}

// Past |b log10(f / fc)| = 12 pi the window's weights lie below 6e-7 of its
// peak; leaving them out makes the work grow with the window's width rather
// than with the whole spectrum, and changes a smoothed value by less than
// 1e-4 of it as long as a few hundred bins lie inside. Near 0 Hz, where
// fewer do, the far bins outweigh the near ones and all of them count.
// Calls `each(i, weight)` for the bins of the window at fc > 0, in order.
template <class Each>
void window_weights(const std::vector<double>& frequency_hz, const WindowBins& bins, double bandwidth, double fc,
                    Each each) {
    const double pi = 3.14159265358979323846;
    const double reach = 12 * pi / bandwidth;  // in log10(f / fc)
    const std::ptrdiff_t sparse_window_bins = 200;
    const std::ptrdiff_t first_positive = bins.first_positive;
    const double centre = bandwidth * std::log10(fc);
    const double sine_c = std::sin(centre), cosine_c = std::cos(centre);
    auto lo = std::lower_bound(frequency_hz.begin() + first_positive, frequency_hz.end(),
                               fc * std::pow(10.0, -reach)) - frequency_hz.begin();
    auto hi = std::upper_bound(frequency_hz.begin() + lo, frequency_hz.end(), fc * std::pow(10.0, reach)) -
              frequency_hz.begin();
    if (hi - lo < sparse_window_bins) {
        lo = first_positive;
        hi = static_cast<std::ptrdiff_t>(frequency_hz.size());
    }
    for (auto i = lo; i < hi; ++i) {
        const double x = bins.scaled_log[i] - centre;
        double ratio;  // sin(x) / x
        if (std::abs(x) < 1e-3) {
            const double x2 = x * x;
            ratio = 1 - x2 / 6 + x2 * x2 / 120;
        } else {
            ratio = (bins.sine[i] * cosine_c - bins.cosine[i] * sine_c) / x;
        }
        const double r2 = ratio * ratio;
        each(static_cast<std::size_t>(i), r2 * r2);
    }
}

bool lowest_bin_stands(const std::vector<double>& frequency_hz, const WindowBins& bins, double fc) {
    return !(fc > 0) || bins.first_positive == static_cast<std::ptrdiff_t>(frequency_hz.size());
}

}  // namespace

std::vector<double> konno_ohmachi(const std::vector<double>& frequency_hz, const std::vector<double>& amplitude,
                                  const std::vector<double>& at_hz, double bandwidth) {
    if (frequency_hz.size() != amplitude.size())
        throw std::invalid_argument("konno_ohmachi: " + std::to_string(frequency_hz.size()) + " frequencies for " +
                                    std::to_string(amplitude.size()) + " amplitudes");
    const WindowBins bins = window_bins(frequency_hz, bandwidth);
    const std::size_t n = frequency_hz.size();
    std::vector<double> smoothed(at_hz.size(), 0.0);
    for (std::size_t j = 0; j < at_hz.size(); ++j) {
        const double fc = at_hz[j];
        if (lowest_bin_stands(frequency_hz, bins, fc)) {
            // No window at 0 Hz: the lowest bin stands for it.
            smoothed[j] = n == 0 ? 0.0 : amplitude[0];
            continue;
        }
        double weighted = 0, total = 0;
        window_weights(frequency_hz, bins, bandwidth, fc, [&](std::size_t i, double weight) {
            weighted += weight * amplitude[i];
            total += weight;
        });
        smoothed[j] = total > 0 ? weighted / total : 0.0;
    }
    return smoothed;
}

KonnoOhmachiWindows konno_ohmachi_windows(const std::vector<double>& frequency_hz, const std::vector<double>& at_hz,
                                          double bandwidth) {
    const WindowBins bins = window_bins(frequency_hz, bandwidth);
    KonnoOhmachiWindows result;
    result.bins = frequency_hz.size();
    result.windows.resize(at_hz.size());
    for (std::size_t j = 0; j < at_hz.size(); ++j) {
        KonnoOhmachiWindows::Window& window = result.windows[j];
        if (lowest_bin_stands(frequency_hz, bins, at_hz[j])) {
            window.lowest_bin = true;
            continue;
        }
        bool started = false;
        window_weights(frequency_hz, bins, bandwidth, at_hz[j], [&](std::size_t i, double weight) {
            if (!started) window.first = i;
            started = true;
            window.weight.push_back(weight);
            window.total += weight;
        });
    }
    return result;
}

std::vector<double> konno_ohmachi(const KonnoOhmachiWindows& windows, const std::vector<double>& amplitude) {
    return konno_ohmachi(windows, std::vector<std::vector<double>>{amplitude}).front();
}

std::vector<std::vector<double>> konno_ohmachi(const KonnoOhmachiWindows& windows,
                                               const std::vector<std::vector<double>>& amplitudes) {
    for (const std::vector<double>& amplitude : amplitudes) {
        if (windows.bins != amplitude.size())
            throw std::invalid_argument("konno_ohmachi: windows over " + std::to_string(windows.bins) + " bins for " +
                                        std::to_string(amplitude.size()) + " amplitudes");
    }
    std::vector<std::vector<double>> smoothed(amplitudes.size(), std::vector<double>(windows.windows.size(), 0.0));
    // Four spectra side by side: each sum is added up in the order of its
    // bins as it would be alone, and the four chains of additions overlap.
    constexpr std::size_t side_by_side = 4;
    for (std::size_t s0 = 0; s0 < amplitudes.size(); s0 += side_by_side) {
        const std::size_t lanes = std::min(side_by_side, amplitudes.size() - s0);
        for (std::size_t j = 0; j < windows.windows.size(); ++j) {
            const KonnoOhmachiWindows::Window& window = windows.windows[j];
            if (window.lowest_bin) {
                for (std::size_t s = s0; s < s0 + lanes; ++s) smoothed[s][j] = windows.bins == 0 ? 0.0 : amplitudes[s][0];
                continue;
            }
            const double* weight = window.weight.data();
            const std::size_t width = window.weight.size();
            double weighted[side_by_side] = {0, 0, 0, 0};
            if (lanes == side_by_side) {
                const double* v0 = amplitudes[s0].data() + window.first;
                const double* v1 = amplitudes[s0 + 1].data() + window.first;
                const double* v2 = amplitudes[s0 + 2].data() + window.first;
                const double* v3 = amplitudes[s0 + 3].data() + window.first;
                for (std::size_t k = 0; k < width; ++k) {
                    weighted[0] += weight[k] * v0[k];
                    weighted[1] += weight[k] * v1[k];
                    weighted[2] += weight[k] * v2[k];
                    weighted[3] += weight[k] * v3[k];
                }
            } else {
                for (std::size_t s = 0; s < lanes; ++s) {
                    const double* values = amplitudes[s0 + s].data() + window.first;
                    for (std::size_t k = 0; k < width; ++k) weighted[s] += weight[k] * values[k];
                }
            }
            for (std::size_t s = 0; s < lanes; ++s) {
                smoothed[s0 + s][j] = window.total > 0 ? weighted[s] / window.total : 0.0;
            }
        }
    }
    return smoothed;
}

}  // namespace dampmatch_site
