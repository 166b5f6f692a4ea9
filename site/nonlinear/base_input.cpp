#include "nonlinear/base_input.hpp"

#include <algorithm>
#include <cstddef>

#include "profile/profile.hpp"
#include "spectra/fourier.hpp"

namespace dampmatch_site {
namespace {

// The samples' Fourier series at `factor` times their rate: the spectrum
// zero-padded above the motion's Nyquist frequency. Quiet time after the
// record keeps its end from wrapping round onto its start.
std::vector<double> band_limited(const std::vector<double>& samples, double dt_s, int factor) {
    const std::size_t length = fft_length(samples.size() + std::max<std::size_t>(256, samples.size() / 8));
    Spectrum spectrum = forward_spectrum(samples, dt_s, length);
    // The Nyquist bin stands for a cosine shared by both halves of the
    // spectrum; once it is an inner bin, it carries half of it.
    spectrum.values.back() *= 0.5;
    const std::size_t fine_length = length * static_cast<std::size_t>(factor);
    spectrum.values.resize(fine_length / 2 + 1, 0.0);
    return inverse_spectrum(spectrum, fine_length, dt_s / factor,
                            (samples.size() - 1) * static_cast<std::size_t>(factor) + 1);
}

std::vector<double> linear(const std::vector<double>& samples, int factor) {
    std::vector<double> fine{samples.front()};
    for (std::size_t k = 1; k < samples.size(); ++k) {
        for (int s = 1; s <= factor; ++s) {
            fine.push_back(samples[k - 1] + (samples[k] - samples[k - 1]) * (static_cast<double>(s) / factor));
        }
    }
    return fine;
}

// The velocity at analysis step sample_step + beyond, sample_step the step of
// a motion sample and beyond at most a motion step's substeps: the sample's
// velocity and the trapezoids of the steps after it.
double velocity_at_step(const BaseInput& input, std::size_t sample_step, std::size_t beyond) {
    double velocity = input.sample_velocity_m_s[sample_step / input.substeps];
    for (std::size_t i = sample_step; i < sample_step + beyond; ++i) {
        velocity += 0.5 * input.dt_s * (input.accel_m_s2[i] + input.accel_m_s2[i + 1]);
    }
    return velocity;
}

}  // namespace

BaseInput make_base_input(const Motion& motion, int substeps, InputInterpolation interpolation) {
    BaseInput input;
    input.dt_s = motion.dt_s / substeps;
    if (substeps == 1) {
        input.accel_m_s2 = motion.accel_g;
    } else {
        input.accel_m_s2 = interpolation == InputInterpolation::band_limited
                               ? band_limited(motion.accel_g, motion.dt_s, substeps)
                               : linear(motion.accel_g, substeps);
    }
    for (double& a : input.accel_m_s2) a *= gravity_m_s2;
    // The samples themselves, not their series' values, which rounding moves.
    for (std::size_t k = 0; k < motion.accel_g.size(); ++k) {
        input.accel_m_s2[k * static_cast<std::size_t>(substeps)] = motion.accel_g[k] * gravity_m_s2;
    }
    input.substeps = static_cast<std::size_t>(substeps);
    input.sample_velocity_m_s.assign(motion.accel_g.size(), 0.0);
    for (std::size_t k = 1; k < motion.accel_g.size(); ++k) {
        input.sample_velocity_m_s[k] = velocity_at_step(input, (k - 1) * input.substeps, input.substeps);
    }
    return input;
}

InputAt input_at(const BaseInput& input, double t_s) {
    const std::size_t last = input.accel_m_s2.size() - 1;
    const double position = t_s / input.dt_s;
    const std::size_t k = position <= 0 ? 0 : std::min(last - 1, static_cast<std::size_t>(position));
    const double s = t_s - static_cast<double>(k) * input.dt_s;
    const double a0 = input.accel_m_s2[k];
    const double slope = (input.accel_m_s2[k + 1] - a0) / input.dt_s;
    const std::size_t sample_step = k / input.substeps * input.substeps;
    const double velocity = velocity_at_step(input, sample_step, k - sample_step);
    return {a0 + slope * s, velocity + a0 * s + 0.5 * slope * s * s};
}

}  // namespace dampmatch_site
