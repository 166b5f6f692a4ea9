#include "motion/synthetic_motion.hpp"

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/number_text.hpp"
#include "common/pi.hpp"
#include "motion/baseline_correction.hpp"
#include "reading/input_error.hpp"
#include "spectra/fourier.hpp"

namespace dampmatch_site {
namespace {

constexpr double g_cm_s2 = 980.665;
constexpr double dt_s = 0.005;

// The crust, in the units each formula takes.
constexpr double shear_velocity_km_s = 3.5;
constexpr double density_g_cm3 = 2.8;

double seismic_moment_dyne_cm(double magnitude) { return std::pow(10.0, 1.5 * magnitude + 16.05); }

double corner_frequency_hz(const PointSource& source) {
    return 4.906e6 * shear_velocity_km_s * std::cbrt(source.stress_drop_bar / seismic_moment_dyne_cm(source.magnitude));
}

// Boore and Joyner (1997)'s generic crustal amplifications: frequency (Hz)
// and amplification pairs, for a rock site of Vs30 620 m/s and for very hard
// rock.
struct AmplificationPoint {
    double frequency_hz, amplification;
};
constexpr AmplificationPoint generic_rock[] = {
    {0.01, 1.00}, {0.09, 1.10}, {0.16, 1.18}, {0.51, 1.42}, {0.84, 1.58}, {1.25, 1.74},
    {2.26, 2.06}, {3.17, 2.25}, {6.05, 2.58}, {16.60, 3.13}, {61.20, 4.00}, {100.00, 4.40},
};
constexpr AmplificationPoint very_hard_rock[] = {
    {0.01, 1.00}, {0.10, 1.02}, {0.20, 1.03}, {0.30, 1.05}, {0.50, 1.07}, {0.90, 1.09}, {1.25, 1.11}, {1.80, 1.12},
    {3.00, 1.13}, {5.30, 1.14}, {8.00, 1.15}, {14.00, 1.15}, {30.00, 1.15}, {60.00, 1.15}, {100.00, 1.15},
};

template <std::size_t N>
double amplification_at(const AmplificationPoint (&points)[N], double frequency_hz) {
    if (frequency_hz <= points[0].frequency_hz) return points[0].amplification;
    for (std::size_t i = 1; i < N; ++i) {
        if (frequency_hz <= points[i].frequency_hz) {
            const double t = std::log(frequency_hz / points[i - 1].frequency_hz) /
                             std::log(points[i].frequency_hz / points[i - 1].frequency_hz);
            return (1 - t) * points[i - 1].amplification + t * points[i].amplification;
        }
    }
    return points[N - 1].amplification;
}

// 1/R to the hinge, then falling as 1/sqrt(R): the surface waves and
// reflections that carry the motion beyond about twice the crust's thickness.
double geometric_spreading(const PointSource& source) {
    const double r = source.distance_km;
    if (!source.hinge_km || r <= *source.hinge_km) return 1 / (r * 1e5);
    return 1 / (*source.hinge_km * 1e5) * std::sqrt(*source.hinge_km / r);
}


// Saragoni-Hart: rises to 1 at eps * t_eta and falls to eta at t_eta.
double window(double t, double t_eta) {
    const double eps = 0.2, eta = 0.05;
    const double b = -eps * std::log(eta) / (1 + eps * (std::log(eps) - 1));
    const double c = b / eps;
    const double a = std::pow(std::exp(1.0) / eps, b);
    const double x = t / t_eta;
    return a * std::pow(x, b) * std::exp(-c * x);
}

// Standard normal deviates by Box-Muller from the 64-bit Mersenne twister,
// whose sequence every standard library defines alike (the library's own
// normal distributions differ between implementations).
std::vector<double> gaussian_noise(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 generator(seed);
    const auto uniform = [&generator] {  // in (0, 1), from the top 53 bits
        return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
    };
    std::vector<double> noise(count);
    for (std::size_t i = 0; i < count; i += 2) {
        const double radius = std::sqrt(-2 * std::log(uniform()));
        const double angle = 2 * pi * uniform();
        noise[i] = radius * std::cos(angle);
        if (i + 1 < count) noise[i + 1] = radius * std::sin(angle);
    }
    return noise;
}

// The Brune source's phase: 1/(1 + i f/fc)^2 over its amplitude, the
// transform of its causal displacement pulse t exp(-2 pi fc t).
std::complex<double> causal_phase(double frequency_hz, double fc) {
    const std::complex<double> z(1.0, frequency_hz / fc);
    return std::norm(z) / (z * z);
}

// A causal fourth-order Butterworth high-pass at 0.05 Hz, s = i f/f0: two
// sections s^2 / (s^2 + 2 sin(theta) s + 1), theta = pi/8 and 3 pi/8.
std::complex<double> low_cut(double frequency_hz) {
    constexpr double corner_hz = 0.05;
    if (!(frequency_hz > 0)) return 0.0;
    const std::complex<double> s(0.0, frequency_hz / corner_hz);
    std::complex<double> response = 1.0;
    for (double theta : {pi / 8, 3 * pi / 8}) response *= s * s / (s * s + 2 * std::sin(theta) * s + 1.0);
    return response;
}

}  // namespace

std::string crustal_amplification_name(CrustalAmplification amplification) {
    switch (amplification) {
        case CrustalAmplification::generic_rock: return "generic-rock";
        case CrustalAmplification::very_hard_rock: return "very-hard-rock";
        default: return "none";
    }
}

double crustal_amplification(CrustalAmplification amplification, double frequency_hz) {
    if (amplification == CrustalAmplification::generic_rock) return amplification_at(generic_rock, frequency_hz);
    if (amplification == CrustalAmplification::very_hard_rock) return amplification_at(very_hard_rock, frequency_hz);
    return 1.0;
}

double point_source_duration_s(const PointSource& source) {
    return 1.0 / corner_frequency_hz(source) + 0.05 * source.distance_km;
}

void check_point_source(const PointSource& source) {
    if (!(source.magnitude >= 3 && source.magnitude <= 9))
        throw InputError("--magnitude " + number_text(source.magnitude) + ": the point source takes 3 to 9");
    if (!(source.distance_km > 0 && source.distance_km <= 500))
        throw InputError("--distance " + number_text(source.distance_km) +
                         ": the point source takes more than 0 and at most 500 km");
}

double point_source_fourier_amplitude(const PointSource& source, double frequency_hz) {
    if (!(frequency_hz > 0)) return 0.0;
    const double moment = seismic_moment_dyne_cm(source.magnitude);
    const double fc = corner_frequency_hz(source);
    const double beta_cm_s = shear_velocity_km_s * 1e5;
    const double radiation = 0.55 * 2 * (1 / std::sqrt(2.0)) / (4 * pi * density_g_cm3 * std::pow(beta_cm_s, 3));
    const double omega = 2 * pi * frequency_hz;
    const double source_spectrum = radiation * moment * omega * omega / (1 + std::pow(frequency_hz / fc, 2));
    const double spreading = geometric_spreading(source);
    const double quality = source.q0 * std::pow(frequency_hz, source.eta);
    const double path = std::exp(-pi * frequency_hz * source.distance_km / (quality * shear_velocity_km_s));
    const double site = std::exp(-pi * source.kappa_s * frequency_hz);
    if (source.amplification == CrustalAmplification::none) return source_spectrum * spreading * path * site;
    return source_spectrum * spreading * path * site * crustal_amplification(source.amplification, frequency_hz);
}

// Windowed white noise, made white again in the mean and given the target
// amplitude, then made to start and end at rest. The noise starts after a
// quiet lead of 1/fc, and the quiet time after it is as long as the window.
//
// The target's phase is that of a causal source and a causal filter: the
// Brune source's 1/(1 + i f/fc)^2, whose amplitude is the target's
// 1/(1 + (f/fc)^2), and a fourth-order Butterworth low-cut at 0.05 Hz, as
// strong-motion records of such earthquakes are processed. A zero-phase
// target spreads each part of the motion both ways in time, by about
// 1/(2 pi fc): its acceleration then rises one-signed through the quiet lead
// and the ground moves before the shaking (at M 6.5, 20 km: 0.035 m/s and
// 2.8 cm by the time the noise starts). Below 0.05 Hz, where the f^2 source
// spectrum leaves a displacement as large as the source's whole pulse, the
// low-cut keeps the peak displacement to that of the records the ground-motion
// relations come from. Last, a 5 % cosine taper at each end and a polynomial
// baseline correction (baseline_correction.hpp) leave the record at rest at
// both ends, as the outputs integrate it.
Motion synthetic_motion(const PointSource& source) {
    check_point_source(source);
    const double t_eta = 2 * point_source_duration_s(source);
    const auto window_samples = static_cast<std::size_t>(std::ceil(t_eta / dt_s)) + 1;
    const double fc = corner_frequency_hz(source);
    const auto lead_samples = static_cast<std::size_t>(std::ceil(1 / fc / dt_s));
    const std::size_t length = fft_length(lead_samples + 2 * window_samples);

    const std::vector<double> window_noise = gaussian_noise(source.seed, window_samples);
    std::vector<double> noise(lead_samples + window_samples, 0.0);
    for (std::size_t i = 0; i < window_samples; ++i)
        noise[lead_samples + i] = window_noise[i] * window(static_cast<double>(i) * dt_s, t_eta);

    Spectrum spectrum = forward_spectrum(noise, dt_s, length);
    double mean_square = 0;
    for (const auto& value : spectrum.values) mean_square += std::norm(value);
    mean_square /= static_cast<double>(spectrum.values.size());
    const double unit = 1 / std::sqrt(mean_square);
    for (std::size_t k = 0; k < spectrum.values.size(); ++k) {
        const double f = static_cast<double>(k) * spectrum.df_hz;
        spectrum.values[k] *= unit * point_source_fourier_amplitude(source, f) * causal_phase(f, fc) * low_cut(f);
    }

    std::vector<double> accel_g = inverse_spectrum(spectrum, length, dt_s, length);
    for (double& a : accel_g) a /= g_cm_s2;
    taper_ends(accel_g, 0.05);
    correct_baseline(accel_g, dt_s);

    Motion motion;
    motion.name = "synthetic M" + number_text(source.magnitude) + " at " + number_text(source.distance_km) +
                  " km, seed " + std::to_string(source.seed);
    motion.dt_s = dt_s;
    motion.accel_g = std::move(accel_g);
    return motion;
}

}  // namespace dampmatch_site
