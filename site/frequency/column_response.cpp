#include "frequency/column_response.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/finite_product.hpp"
#include "common/number_text.hpp"
#include "common/pi.hpp"
#include "frequency/transfer_functions.hpp"
#include "motion/integration_from_rest.hpp"
#include "reading/input_error.hpp"
#include "spectra/fourier.hpp"

namespace dampmatch_site {
namespace {

using Complex = std::complex<double>;

// One history from its one-sided spectrum, into the workspace's samples;
// `factor` maps the input's acceleration spectrum (in g) at each bin onto
// the quantity wanted.
template <class Factor>
const Spectrum& history_spectrum(const Spectrum& input, ResponseWorkspace::HistoryBuffers& buffers, Factor factor) {
    Spectrum& out = buffers.history;
    out.df_hz = input.df_hz;
    out.values.resize(input.values.size());
    // The motion's spectrum and the transfer functions are finite.
    for (std::size_t f = 0; f < input.values.size(); ++f) out.values[f] = finite_product(factor(f), input.values[f]);
    return out;
}

template <class Factor>
const std::vector<double>& history(const Spectrum& input, ResponseWorkspace::HistoryBuffers& buffers, Factor factor) {
    inverse_spectrum(buffers.transform, history_spectrum(input, buffers, factor), buffers.samples);
    return buffers.samples;
}

// The peak of the history's first `count` samples, where the rest of it is
// not wanted.
template <class Factor>
double history_peak(const Spectrum& input, ResponseWorkspace::HistoryBuffers& buffers, std::size_t count,
                    Factor factor) {
    return inverse_spectrum_peak(buffers.transform, history_spectrum(input, buffers, factor), buffers.samples, count);
}

// part(m, buffers) for every sublayer, on the workspace's threads.
template <class Part>
void each_sublayer(ResponseWorkspace& workspace, std::size_t count, Part part) {
    if (!workspace.pool) {
        for (std::size_t m = 0; m < count; ++m) part(m, workspace.buffers[0]);
        return;
    }
    workspace.pool->run(count, [&](std::size_t m, std::size_t thread) { part(m, workspace.buffers[thread]); });
}

// The peak of the first `count` samples (the motion's duration).
double peak_of(const std::vector<double>& values, std::size_t count) {
    double peak = 0;
    for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(values[k]));
    return peak;
}

std::vector<double> first(const std::vector<double>& values, std::size_t count) {
    return std::vector<double>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count));
}

// The reading lets only finite, positive columns through; anything else here
// is the program's own fault, stopped before a nan becomes a length.
void require_finite_column(const std::vector<ColumnLayer>& layers, const HalfSpace& base) {
    auto usable = [](double value) { return value > 0 && std::isfinite(value); };
    for (std::size_t m = 0; m < layers.size(); ++m) {
        const ColumnLayer& l = layers[m];
        if (!usable(l.thickness_m) || !usable(l.density_t_m3) || !usable(l.shear_modulus_kpa) ||
            !(l.damping >= 0 && std::isfinite(l.damping))) {
            throw std::invalid_argument("column response: sublayer " + std::to_string(m + 1) +
                                        " has a thickness, density, modulus or damping that is not a finite "
                                        "positive number");
        }
    }
    if (layers.empty() || !usable(base.density_t_m3) || !usable(base.vs_m_s) ||
        !(base.damping >= 0 && std::isfinite(base.damping))) {
        throw std::invalid_argument("column response: no sublayers, or a base that is not finite and positive");
    }
}

}  // namespace

double quiet_time_s(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type) {
    require_finite_column(layers, base);
    double travel_time_s = 0;
    double damping = 1.0;
    for (const ColumnLayer& layer : layers) {
        travel_time_s += layer.thickness_m / std::sqrt(layer.shear_modulus_kpa / layer.density_t_m3);
        damping = std::min(damping, layer.damping);
    }
    // The fundamental mode decays slowest: by its damping (with a floor, so
    // that an undamped column still ends) and, over an elastic base, by what
    // leaks into the base, at most the share the strongest contrast in the
    // column does not reflect, once every two travel times. Twice the time
    // to a thousandth of its amplitude.
    const double omega = 2.0 * pi / (4.0 * travel_time_s);
    double decay_per_s = omega * std::max(damping, 0.002);
    if (type == MotionType::outcrop) {
        auto impedance = [](const ColumnLayer& l) { return std::sqrt(l.shear_modulus_kpa * l.density_t_m3); };
        double reflected = 0;
        for (std::size_t m = 0; m < layers.size(); ++m) {
            const double below = m + 1 < layers.size() ? impedance(layers[m + 1]) : base.density_t_m3 * base.vs_m_s;
            const double ratio = impedance(layers[m]) / below;
            reflected = std::max(reflected, std::abs(1.0 - ratio) / (1.0 + ratio));
        }
        decay_per_s += std::log(1.0 / std::max(reflected, 1e-3)) / (2.0 * travel_time_s);
    }
    return std::clamp(2.0 * std::log(1000.0) / decay_per_s, 2.0, 300.0);
}

namespace {

// The transform and the transfer functions (two a sublayer, and the base's)
// must fit: checked before any of them is allocated.
void require_transform_fits(const std::vector<ColumnLayer>& layers, const Motion& motion, double quiet_s,
                            std::size_t length) {
    const std::string what = motion.name + ": " + std::to_string(motion.accel_g.size()) + " samples at a step of " +
                             number_text(motion.dt_s, 4) + " s and " + number_text(quiet_s, 4) +
                             " s of quiet time after them (for the column's free vibration to die out)";
    if (length > max_transform_length) {
        throw InputError(what + " make a transform of " + std::to_string(length) + " points, more than " +
                         std::to_string(max_transform_length) + ": a coarser step or a shorter record");
    }
    const double bytes = static_cast<double>(length / 2 + 1) * sizeof(Complex) * (2.0 * layers.size() + 1);
    if (bytes > max_transfer_function_bytes) {
        throw InputError(what + " and " + std::to_string(layers.size()) + " sublayers make transfer functions of " +
                         number_text(bytes / (1 << 30), 4) + " GiB, more than " +
                         number_text(max_transfer_function_bytes / (1 << 30), 4) +
                         " GiB: fewer sublayers ([discretization] max_frequency, wavelength_fraction), a coarser step "
                         "or a shorter record");
    }
}

}  // namespace

ColumnResponse column_response(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                               const Motion& motion, ResponseDetail detail, const ViscousDamping& viscous,
                               const LayersAtFrequency& at_frequency, const InputDepth& input_depth) {
    ResponseWorkspace workspace;
    return column_response(layers, base, type, motion, detail, viscous, workspace, at_frequency, input_depth);
}

ColumnResponse column_response(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                               const Motion& motion, ResponseDetail detail, const ViscousDamping& viscous,
                               ResponseWorkspace& workspace, const LayersAtFrequency& at_frequency,
                               const InputDepth& input_depth) {
    const std::size_t count = motion.accel_g.size();
    const double dt = motion.dt_s;
    const double quiet_s = quiet_time_s(layers, base, type);
    const double quiet_samples = std::ceil(quiet_s / dt);
    const std::size_t length = quiet_samples > static_cast<double>(max_transform_length)
                                   ? max_transform_length + 1
                                   : fft_length(count + static_cast<std::size_t>(quiet_samples));
    require_transform_fits(layers, motion, quiet_s, length);
    // The motion is transformed once for every response of the same length.
    const bool remade = workspace.transform.length != length;
    if (!workspace.pool && workspace.threads > 1 && layers.size() > 1)
        workspace.pool = std::make_shared<WorkPool>(workspace.threads);
    const std::size_t threads = workspace.pool ? workspace.pool->threads() : 1;
    if (remade) {
        workspace.transform = make_fourier_transform(length, dt);
        workspace.buffers.clear();
    }
    // The first thread's plan is the forward transform's.
    for (std::size_t t = workspace.buffers.size(); t < threads; ++t)
        workspace.buffers.push_back({t == 0 ? workspace.transform : make_fourier_transform(length, dt), {}, {}});
    if (remade) {
        forward_spectrum(workspace.transform, motion.accel_g, workspace.input);
        const std::size_t bins = workspace.input.values.size();
        workspace.frequency_hz.resize(bins);
        for (std::size_t f = 0; f < bins; ++f) workspace.frequency_hz[f] = f * workspace.input.df_hz;
        // Input displacement (m) per unit input acceleration (g): -g / omega^2;
        // the mean is left out.
        workspace.displacement_per_g.assign(bins, 0.0);
        for (std::size_t f = 1; f < bins; ++f) {
            const double omega = 2.0 * pi * workspace.frequency_hz[f];
            workspace.displacement_per_g[f] = -gravity_m_s2 / (omega * omega);
        }
    }
    const Spectrum& input = workspace.input;
    const std::vector<double>& frequency_hz = workspace.frequency_hz;
    const std::vector<double>& displacement_per_g = workspace.displacement_per_g;
    TransferFunctions& transfer = workspace.transfer;
    const bool strains_kept = detail == ResponseDetail::everything_strains_kept;
    if (strains_kept && (remade || workspace.max_strain.size() != layers.size() || transfer.mid_strain_per_m.size() != layers.size()))
        throw std::logic_error("column response: no strains of this column kept in the workspace");
    const TransferParts parts = strains_kept                           ? TransferParts::tops
                                : detail == ResponseDetail::everything ? TransferParts::everything
                                                                       : TransferParts::strains;
    transfer_functions(transfer, parts, layers, base, type, frequency_hz, viscous, at_frequency, input_depth,
                       workspace.pool.get());

    ColumnResponse response;
    response.fft_length = length;
    response.bounded = transfer.bounded;
    response.df_hz = input.df_hz;
    const std::size_t n = layers.size();
    if (strains_kept) {
        response.max_strain = workspace.max_strain;
    } else {
        response.max_strain.resize(n);
        each_sublayer(workspace, n, [&](std::size_t m, ResponseWorkspace::HistoryBuffers& buffers) {
            const auto& strain = transfer.mid_strain_per_m[m];
            response.max_strain[m] = history_peak(input, buffers, count, [&](std::size_t f) {
                return strain[f] * displacement_per_g[f];
            });
        });
        workspace.max_strain = response.max_strain;
    }
    if (detail == ResponseDetail::strains_and_spectra) {
        response.df_hz = input.df_hz;
        response.strain_amplitude.assign(n, std::vector<double>(frequency_hz.size()));
        each_sublayer(workspace, n, [&](std::size_t m, ResponseWorkspace::HistoryBuffers&) {
            for (std::size_t f = 0; f < frequency_hz.size(); ++f) {
                response.strain_amplitude[m][f] =
                    std::abs(finite_product(transfer.mid_strain_per_m[m][f] * displacement_per_g[f], input.values[f]));
            }
        });
    }
    if (detail != ResponseDetail::everything && !strains_kept) return response;

    // The layers' moduli at each frequency, where they depend on it.
    std::vector<std::vector<Complex>> moduli;
    if (at_frequency) {
        moduli.assign(n, std::vector<Complex>(frequency_hz.size()));
        // In ranges of frequencies, on the workspace's threads.
        const std::size_t range = 256, ranges = (frequency_hz.size() + range - 1) / range;
        const auto moduli_in = [&](std::size_t r, std::size_t) {
            std::vector<ColumnLayer> now;
            for (std::size_t f = r * range; f < std::min(frequency_hz.size(), (r + 1) * range); ++f) {
                now = layers;
                at_frequency(frequency_hz[f], now);
                const double added = f > 0 ? viscous_damping_ratio(viscous, frequency_hz[f]) : 0.0;
                for (std::size_t m = 0; m < n; ++m) {
                    moduli[m][f] =
                        complex_modulus_kpa(now[m].shear_modulus_kpa, now[m].damping + added, now[m].modulus_form);
                }
            }
        };
        if (workspace.pool) {
            workspace.pool->run(ranges, moduli_in);
        } else {
            for (std::size_t r = 0; r < ranges; ++r) moduli_in(r, 0);
        }
    }

    response.max_stress_kpa.resize(n);
    response.top_pga_g.resize(n);
    response.top_max_displacement_m.resize(n);
    each_sublayer(workspace, n, [&](std::size_t m, ResponseWorkspace::HistoryBuffers& buffers) {
        const auto& strain = transfer.mid_strain_per_m[m];
        const auto& top = transfer.top[m];
        const auto modulus = [&](std::size_t f) {
            if (at_frequency) return moduli[m][f];
            const double added = f > 0 ? viscous_damping_ratio(viscous, frequency_hz[f]) : 0.0;
            return complex_modulus_kpa(layers[m].shear_modulus_kpa, layers[m].damping + added,
                                       layers[m].modulus_form);
        };
        response.max_stress_kpa[m] = history_peak(input, buffers, count, [&](std::size_t f) {
            return finite_product(modulus(f), strain[f]) * displacement_per_g[f];
        });
        const auto accel = [&](std::size_t f) { return top[f]; };
        if (m == 0) {
            response.surface_accel_g = first(history(input, buffers, accel), count);
            response.top_pga_g[m] = peak_of(response.surface_accel_g, count);
        } else {
            response.top_pga_g[m] = history_peak(input, buffers, count, accel);
        }
        // Relative to the base, from rest as every displacement here.
        const std::vector<double>& relative =
            history(input, buffers, [&](std::size_t f) { return top[f] - transfer.base[f]; });
        response.top_max_displacement_m[m] =
            peak_of(integrate_from_rest(first(relative, count), dt, gravity_m_s2).displacement_m, count);
    });
    VelocityAndDisplacement surface = integrate_from_rest(response.surface_accel_g, dt, gravity_m_s2);
    response.surface_velocity_m_s = std::move(surface.velocity_m_s);
    response.surface_displacement_m = std::move(surface.displacement_m);
    response.base_pga_g =
        history_peak(input, workspace.buffers[0], count, [&](std::size_t f) { return transfer.base[f]; });
    return response;
}

}  // namespace dampmatch_site
