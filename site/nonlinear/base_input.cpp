#include "nonlinear/base_input.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "spectra/fourier.hpp"

namespace dampmatch_site {
namespace {

// The samples' Fourier series s / factor of a step after each sample
// (0 < s < factor): the spectrum shifted by that time and transformed back
// at the samples' own length, one inverse a substep. The same values as the
// spectrum zero-padded above the motion's Nyquist frequency and transformed
// at `factor` times the rate, up to rounding, in a fraction of its memory.
// Quiet time after the record keeps its end from wrapping round onto its start.
std::vector<double> band_limited_between(const std::vector<double>& samples_g, double dt_s, int factor) {
    const std::size_t n = samples_g.size();
    const std::size_t between = static_cast<std::size_t>(factor - 1);
    const std::size_t length = fft_length(n + std::max<std::size_t>(256, n / 8));
    Spectrum spectrum = forward_spectrum(samples_g, dt_s, length);  // its plan freed here
    std::vector<double> values(between * (n - 1));
    const FourierTransform inverse = make_fourier_transform(length, dt_s);
    Spectrum copy;
    std::vector<double> series;
    const double pi = std::acos(-1.0);
    const std::size_t nyquist = spectrum.values.size() - 1;
    for (std::size_t s = 1; s <= between; ++s) {
        // With two substeps the one shift is made in place.
        Spectrum& shifted = between == 1 ? spectrum : (copy = spectrum);
        const double turns = static_cast<double>(factor) * static_cast<double>(length);
        for (std::size_t j = 1; j <= nyquist; ++j) {
            shifted.values[j] *= std::polar(1.0, 2 * pi * static_cast<double>(j * s) / turns);
        }
        // The Nyquist bin stands for a cosine, whose shifted value at the
        // samples is its real part.
        shifted.values[nyquist] = shifted.values[nyquist].real();
        inverse_spectrum(inverse, shifted, series);
        for (std::size_t k = 0; k + 1 < n; ++k) values[k * between + s - 1] = series[k] * gravity_m_s2;
    }
    return values;
}

std::vector<double> linear_between(const std::vector<double>& samples_g, int factor) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(factor - 1) * (samples_g.size() - 1));
    for (std::size_t k = 1; k < samples_g.size(); ++k) {
        for (int s = 1; s < factor; ++s) {
            const double g = samples_g[k - 1] + (samples_g[k] - samples_g[k - 1]) * (static_cast<double>(s) / factor);
            values.push_back(g * gravity_m_s2);
        }
    }
    return values;
}

// The velocity at analysis step sample_step + beyond, sample_step the step of
// a motion sample and beyond at most a motion step's substeps: the sample's
// velocity and the trapezoids of the steps after it.
double velocity_at_step(const BaseInput& input, std::size_t sample_step, std::size_t beyond) {
    double velocity = input.sample_velocity_m_s[sample_step / input.substeps];
    for (std::size_t i = sample_step; i < sample_step + beyond; ++i) {
        velocity += 0.5 * input.dt_s * (accel_at_step(input, i) + accel_at_step(input, i + 1));
    }
    return velocity;
}

}  // namespace

BaseInput make_base_input(const Motion& motion, int substeps, InputInterpolation interpolation) {
    BaseInput input;
    input.dt_s = motion.dt_s / substeps;
    input.substeps = static_cast<std::size_t>(substeps);
    input.samples_g = &motion.accel_g;
    if (substeps > 1) {
        input.between_m_s2 = interpolation == InputInterpolation::band_limited
                                 ? band_limited_between(motion.accel_g, motion.dt_s, substeps)
                                 : linear_between(motion.accel_g, substeps);
    }
    input.sample_velocity_m_s.assign(motion.accel_g.size(), 0.0);
    for (std::size_t k = 1; k < motion.accel_g.size(); ++k) {
        input.sample_velocity_m_s[k] = velocity_at_step(input, (k - 1) * input.substeps, input.substeps);
    }
    return input;
}

InputAt input_at(const BaseInput& input, double t_s) {
    const std::size_t last = (input.samples_g->size() - 1) * input.substeps;
    const double position = t_s / input.dt_s;
    const std::size_t k = position <= 0 ? 0 : std::min(last - 1, static_cast<std::size_t>(position));
    const double s = t_s - static_cast<double>(k) * input.dt_s;
    const double a0 = accel_at_step(input, k);
    const double slope = (accel_at_step(input, k + 1) - a0) / input.dt_s;
    const std::size_t sample_step = k / input.substeps * input.substeps;
    const double velocity = velocity_at_step(input, sample_step, k - sample_step);
    return {a0 + slope * s, velocity + a0 * s + 0.5 * slope * s * s};
}

}  // namespace dampmatch_site
