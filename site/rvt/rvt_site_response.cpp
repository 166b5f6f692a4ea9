#include "rvt/rvt_site_response.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdio>

#include "common/pi.hpp"
#include "curve_sets/curve_set_reading.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/fixed_point_iteration.hpp"
#include "frequency/soil_column.hpp"
#include "frequency/transfer_functions.hpp"
#include "result_records/result_summaries.hpp"
#include "rvt/rvt_response_spectrum.hpp"
#include "spectra/response_spectrum.hpp"

namespace dampmatch_site {
namespace {

constexpr double g_m_s2 = 9.80665;

double change_percent(double before, double after) {
    if (before == after) return 0.0;
    return 100.0 * std::abs(after - before) / std::max(std::abs(before), std::abs(after));
}

// Each sublayer's strain spectrum (a fraction · s) from the column's strain
// transfer function per metre of input displacement.
std::vector<double> strain_fas(const std::vector<std::complex<double>>& strain_per_m, const RvtMotion& input) {
    std::vector<double> fas(input.frequency_hz.size());
    for (std::size_t i = 0; i < fas.size(); ++i) {
        const double w = 2 * pi * input.frequency_hz[i];
        fas[i] = std::abs(strain_per_m[i]) * input.fas_g_s[i] * g_m_s2 / (w * w);
    }
    return fas;
}

std::vector<double> peak_strains(const TransferFunctions& transfer, const RvtMotion& input, PeakFactorMethod method) {
    std::vector<double> peaks;
    for (const auto& strain_per_m : transfer.mid_strain_per_m)
        peaks.push_back(rvt_peak(method, input.frequency_hz, strain_fas(strain_per_m, input), input.duration_s));
    return peaks;
}

}  // namespace

RvtSiteOptions rvt_site_options(const Profile& profile, const EquivalentLinearSettings& given, bool equivalent_linear,
                                std::optional<double> magnitude, PeakFactorMethod peak_factor,
                                const OscillatorDuration& oscillator, bool site_duration) {
    RvtSiteOptions options;
    options.equivalent_linear = equivalent_linear;
    options.peak_factor = peak_factor;
    options.oscillator = oscillator;
    options.site_duration = site_duration;
    options.magnitude = magnitude;
    const EquivalentLinearSettings& profiles = profile.equivalent_linear;
    options.strain_ratio = given.strain_ratio ? given.strain_ratio : profiles.strain_ratio;
    options.tolerance_percent = given.tolerance_percent.value_or(profiles.tolerance_percent.value_or(options.tolerance_percent));
    options.max_iterations = given.iterations.value_or(profiles.iterations.value_or(options.max_iterations));
    return options;
}

RvtSiteResults run_rvt_site(const Profile& profile, const std::vector<Sublayer>& sublayers, const RvtMotion& input,
                            MotionType type, const RvtSiteOptions& options) {
    check_damping_for_modulus_form(profile, sublayers);
    const HalfSpace base = half_space(profile.bedrock, profile.complex_modulus);
    const std::size_t count = sublayers.size();
    RvtSiteResults results;
    results.method = options.equivalent_linear ? "equivalent-linear" : "linear";
    results.peak_factor = options.peak_factor;
    results.oscillator = options.oscillator;
    results.site_duration = options.site_duration;
    results.input = input;
    results.motion_depth_m = options.input_place.depth.depth_m;
    results.warnings = input.warnings;
    results.strain_ratio = options.strain_ratio ? *options.strain_ratio : effective_strain_ratio(options.magnitude);

    std::vector<SoilProperties> properties(count);
    for (std::size_t m = 0; m < count; ++m) properties[m] = smallest_strain_properties(sublayers[m].curve_values);
    std::vector<double> effective(count, 0.0);
    // The linear solution; the equivalent-linear iteration solves again.
    // Each solution makes the strains alone, into the same arrays; the
    // surface's transfer function is made once, for the results' properties.
    const InputDepth& place = options.input_place.depth;
    TransferFunctions transfer;
    transfer_functions(transfer, options.equivalent_linear ? TransferParts::strains : TransferParts::everything,
                       column_layers(sublayers, properties, profile.complex_modulus), base, type, input.frequency_hz,
                       {}, {}, place);
    std::vector<double> peaks = peak_strains(transfer, input, options.peak_factor);

    if (options.equivalent_linear) {
        // On the log of the effective strains, clamped to the curves' range
        // (the end points' properties hold beyond it), as the time-series
        // method iterates.
        FixedPointSettings settings;
        settings.tolerance_percent = options.tolerance_percent;
        settings.max_iterations = options.max_iterations;
        for (std::size_t m = 0; m < count; ++m) {
            const std::vector<double>& curves = sublayers[m].curve_values;
            settings.lower.push_back(std::log(curves[0]));
            settings.upper.push_back(std::log(curves[curve_rows - 1]));
        }
        const FixedPointMap solve = [&](const std::vector<double>& solved_at) {
            FixedPointStep step;
            for (std::size_t m = 0; m < count; ++m) {
                properties[m] = properties_at_strain(sublayers[m].curve_values, std::exp(solved_at[m]));
            }
            transfer_functions(transfer, TransferParts::strains,
                               column_layers(sublayers, properties, profile.complex_modulus), base, type,
                               input.frequency_hz, {}, {}, place);
            peaks = peak_strains(transfer, input, options.peak_factor);
            for (std::size_t m = 0; m < count; ++m) {
                const std::vector<double>& curves = sublayers[m].curve_values;
                const double effective_percent = 100.0 * results.strain_ratio * peaks[m];
                step.gave.push_back(std::log(std::clamp(effective_percent, curves[0], curves[curve_rows - 1])));
                const SoilProperties compatible = properties_at_strain(curves, effective_percent);
                step.property_change_percent =
                    std::max({step.property_change_percent, change_percent(properties[m].g_gmax, compatible.g_gmax),
                              change_percent(properties[m].damping_percent, compatible.damping_percent)});
            }
            return step;
        };
        const FixedPointOutcome outcome = iterate_to_fixed_point(solve, settings.lower, settings);
        // The results are the solution the outcome names.
        if (outcome.result_iteration != outcome.iterations) solve(outcome.solved_at);
        for (std::size_t m = 0; m < count; ++m) effective[m] = 100.0 * results.strain_ratio * peaks[m];
        results.iterations = outcome.iterations;
        results.converged = outcome.converged;
        results.largest_strain_change_percent = outcome.strain_change_percent;
        results.estimated_strain_error_percent = outcome.estimated_error_percent;
        if (!outcome.converged) {
            const double depth_m = sublayers[outcome.worst].top_m + 0.5 * sublayers[outcome.worst].thickness_m;
            results.warnings.push_back(
                not_converged_warning("equivalent-linear (RVT)", outcome, options.tolerance_percent, depth_m));
        }
    }

    if (options.equivalent_linear) {
        transfer_functions(transfer, TransferParts::tops, column_layers(sublayers, properties, profile.complex_modulus),
                           base, type, input.frequency_hz, {}, {}, place);
    }
    const std::string bound_warning = amplification_bound_warning(transfer.bounded, options.input_place, input.frequency_hz,
                                                                  profile.discretization.max_frequency_hz);
    if (!bound_warning.empty()) results.warnings.push_back(bound_warning);
    results.surface_fas_g_s.resize(input.frequency_hz.size());
    results.amplification.resize(input.frequency_hz.size());
    for (std::size_t i = 0; i < input.frequency_hz.size(); ++i) {
        results.amplification[i] = std::abs(transfer.top[0][i]);
        results.surface_fas_g_s[i] = results.amplification[i] * input.fas_g_s[i];
    }
    results.period_s = spectrum_periods();
    // The input's oscillators ring only on their own; the surface's ring on
    // with the column near its modes.
    RmsDuration rms{options.oscillator, {}};
    const RvtSpectrum rock = rvt_response_spectrum(input.frequency_hz, input.fas_g_s, input.duration_s,
                                                   results.period_s, options.peak_factor, rms);
    if (options.site_duration) rms.site = results.site_modes = site_modes(input.frequency_hz, results.amplification);
    const RvtSpectrum surface = rvt_response_spectrum(input.frequency_hz, results.surface_fas_g_s, input.duration_s,
                                                      results.period_s, options.peak_factor, rms);
    results.input_psa_g = rock.psa;
    results.surface_psa_g = surface.psa;
    results.surface_peak_factor = surface.peak_factor;
    results.surface_rms_duration_s = surface.rms_duration_s;
    results.input_pga_g = rvt_peak(options.peak_factor, input.frequency_hz, input.fas_g_s, input.duration_s);
    results.surface_pga_g =
        rvt_peak(options.peak_factor, input.frequency_hz, results.surface_fas_g_s, input.duration_s);

    for (std::size_t m = 0; m < count; ++m) {
        RvtSublayerResult sublayer;
        sublayer.depth_m = sublayers[m].top_m + 0.5 * sublayers[m].thickness_m;
        sublayer.max_strain_percent = 100.0 * peaks[m];
        sublayer.effective_strain_percent = options.equivalent_linear ? effective[m] : 0.0;
        sublayer.g_gmax = properties[m].g_gmax;
        sublayer.damping_percent = properties[m].damping_percent;
        // Stress is strain times |G*| at every frequency: its peak is the strain's times |G*|.
        sublayer.max_stress_kpa =
            std::abs(complex_modulus_kpa(sublayers[m].gmax_kpa * sublayer.g_gmax, sublayer.damping_percent / 100.0,
                                         profile.complex_modulus)) *
            peaks[m];
        results.sublayers.push_back(sublayer);
    }
    std::vector<double> layer_strains(profile.layers.size(), 0.0);
    for (std::size_t m = 0; m < count; ++m) {
        double& largest = layer_strains[static_cast<std::size_t>(sublayers[m].layer_index)];
        largest = std::max(largest, results.sublayers[m].max_strain_percent);
    }
    for (std::string& warning : past_last_strain_warnings(profile, layer_strains, results.method)) {
        results.warnings.push_back(std::move(warning));
    }
    return results;
}

}  // namespace dampmatch_site
