#include "frequency/strain_spectrum_shape.hpp"

#include <algorithm>
#include <cmath>

#include "spectra/fourier.hpp"

namespace dampmatch_site {

StrainSpectrumShape strain_spectrum_shape(const std::vector<double>& amplitude, double df_hz) {
    StrainSpectrumShape shape;
    if (amplitude.size() < 2) return shape;
    const double highest_hz = 0.9 * df_hz * static_cast<double>(amplitude.size() - 1);
    constexpr double per_decade = 10;
    for (double k = 0;; ++k) {
        const double f = 0.1 * std::pow(10.0, k / per_decade);
        if (f > highest_hz) break;
        shape.frequency_hz.push_back(f);
    }
    if (shape.frequency_hz.empty()) return shape;
    std::vector<double> bins(amplitude.size());
    for (std::size_t i = 0; i < bins.size(); ++i) bins[i] = df_hz * static_cast<double>(i);
    const std::vector<double> smoothed = konno_ohmachi(bins, amplitude, shape.frequency_hz, 20.0);
    const auto peak = std::max_element(smoothed.begin(), smoothed.end());
    shape.ratio.assign(smoothed.size(), 1.0);
    if (!(*peak > 0)) return shape;
    double lowest = 1;
    for (auto it = peak; it != smoothed.end(); ++it) {
        lowest = std::min(lowest, *it / *peak);
        shape.ratio[static_cast<std::size_t>(it - smoothed.begin())] = lowest;
    }
    return shape;
}

double shape_at(const StrainSpectrumShape& shape, double frequency_hz) {
    const std::vector<double>& f = shape.frequency_hz;
    if (f.empty() || !(frequency_hz > f.front())) return 1.0;
    if (frequency_hz >= f.back()) return shape.ratio.back();
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(f.begin(), f.end(), frequency_hz) - f.begin());
    const double w = std::log(frequency_hz / f[i - 1]) / std::log(f[i] / f[i - 1]);
    return shape.ratio[i - 1] + w * (shape.ratio[i] - shape.ratio[i - 1]);
}

}  // namespace dampmatch_site
