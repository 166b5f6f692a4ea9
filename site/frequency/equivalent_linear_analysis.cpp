#include "frequency/equivalent_linear_analysis.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/work_pool.hpp"
#include "curve_sets/curve_set_reading.hpp"
#include "frequency/column_response.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/fixed_point_iteration.hpp"
#include "frequency/depth_response.hpp"
#include "frequency/frequency_domain_results.hpp"
#include "frequency/transfer_functions.hpp"
#include "spectra/surface_spectra.hpp"
#include "frequency/strain_spectrum_shape.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

double change_percent(double before, double after) {
    if (before == after) return 0.0;
    return 100.0 * std::abs(after - before) / std::max(std::abs(before), std::abs(after));
}

// The largest change of G or damping, in percent.
double largest_property_change(const std::vector<SoilProperties>& before, const std::vector<SoilProperties>& after) {
    double largest = 0;
    for (std::size_t m = 0; m < before.size(); ++m) {
        largest = std::max({largest, change_percent(before[m].g_gmax, after[m].g_gmax),
                            change_percent(before[m].damping_percent, after[m].damping_percent)});
    }
    return largest;
}

// Effective strains, in log, between the curves' first and last strains:
// the properties are those of the end points outside them, so strains
// beyond them are all one.
double clamped_log_strain(const std::vector<double>& curve_values, double strain_percent) {
    const double lowest = curve_values[0];
    const double highest = curve_values[curve_rows - 1];
    return std::log(std::clamp(strain_percent, lowest, highest));
}

}  // namespace

double effective_strain_ratio(std::optional<double> magnitude) {
    return magnitude ? (*magnitude - 1.0) / 10.0 : 0.65;
}

void check_strain_ratio_magnitude(double magnitude, const std::string& option) {
    const double ratio = effective_strain_ratio(magnitude);
    if (ratio > 0 && ratio <= 1) return;
    char text[160];
    std::snprintf(text, sizeof text, ": %.10g gives an effective strain ratio (M - 1) / 10 of %.10g, not above 0 and "
                  "at most 1", magnitude, ratio);
    throw InputError(option + text);
}

SiteResults run_equivalent_linear(const Profile& profile, const std::vector<Sublayer>& sublayers,
                                  const Motion& motion, MotionType type, const EquivalentLinearOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    check_damping_for_modulus_form(profile, sublayers);
    const HalfSpace base = half_space(profile.bedrock, profile.complex_modulus);
    const double ratio = options.strain_ratio ? *options.strain_ratio : effective_strain_ratio(options.magnitude);
    const std::size_t count = sublayers.size();

    // The iteration runs on the log of each sublayer's effective strain: the
    // strains the properties are read at, and the ones their solution gives.
    // It starts at the curves' first strain, the linear method's properties.
    FixedPointSettings settings;
    settings.tolerance_percent = options.tolerance_percent;
    settings.max_iterations = options.max_iterations;
    std::vector<double> first(count);
    for (std::size_t m = 0; m < count; ++m) {
        const std::vector<double>& curves = sublayers[m].curve_values;
        settings.lower.push_back(std::log(curves[0]));
        settings.upper.push_back(std::log(curves[curve_rows - 1]));
        first[m] = settings.lower[m];
    }
    std::vector<double> solved_at = first;
    std::vector<double> strain_percent_at(count);  // exp(solved_at), taken once a solution
    const auto solve_at = [&](const std::vector<double>& x) {
        solved_at = x;
        for (std::size_t m = 0; m < count; ++m) strain_percent_at[m] = std::exp(solved_at[m]);
    };
    solve_at(first);
    std::vector<SoilProperties> properties(count);
    // Frequency-dependent: each frequency's strain is the effective strain
    // times the shape of the last solution's strain spectrum (flat before the
    // first), and sets that frequency's G and damping. Each solution's shapes
    // are kept, for the results to be solved again as that solution was.
    std::vector<StrainSpectrumShape> shapes(count), solved_with(count);
    std::vector<std::vector<StrainSpectrumShape>> shapes_solved_with;
    const LayersAtFrequency at_frequency = [&](double frequency_hz, std::vector<ColumnLayer>& layers) {
        for (std::size_t m = 0; m < count; ++m) {
            const double strain_percent = strain_percent_at[m] * shape_at(solved_with[m], frequency_hz);
            const SoilProperties p = properties_at_strain(sublayers[m].curve_values, strain_percent);
            layers[m].shear_modulus_kpa = sublayers[m].gmax_kpa * p.g_gmax;
            layers[m].damping = p.damping_percent / 100.0;
        }
    };
    const LayersAtFrequency none;
    const LayersAtFrequency& by_frequency = options.frequency_dependent ? at_frequency : none;
    ResponseWorkspace workspace;  // the motion transformed once for every solution
    workspace.threads = threads_for_run(options.threads, count);
    StrainShapeSmoothing smoothing;  // the strain spectra's windows, made for their bins once
    std::vector<double> last_solved_at;  // the solution whose strains the workspace holds
    const FixedPointMap solve = [&](const std::vector<double>& x) {
        solve_at(x);
        last_solved_at = x;
        for (std::size_t m = 0; m < count; ++m) {
            properties[m] = properties_at_strain(sublayers[m].curve_values, strain_percent_at[m]);
        }
        solved_with = shapes;
        if (options.frequency_dependent) shapes_solved_with.push_back(solved_with);
        const ColumnResponse strains = column_response(
            column_layers(sublayers, properties, profile.complex_modulus), base, type, motion,
            options.frequency_dependent ? ResponseDetail::strains_and_spectra : ResponseDetail::strains, {},
            workspace, by_frequency, options.input.depth);
        if (options.frequency_dependent) {
            const std::size_t bins = count > 0 ? strains.strain_amplitude[0].size() : 0;
            if (smoothing.bins != bins || smoothing.df_hz != strains.df_hz) {
                smoothing = options.strain_shape == StrainShapeForm::smoothed
                                ? strain_shape_smoothing(bins, strains.df_hz)
                                : StrainShapeSmoothing{bins, strains.df_hz, {}, {}};
            }
            shapes = strain_spectrum_shapes(options.strain_shape, smoothing, strains.strain_amplitude);
        }
        FixedPointStep step;
        std::vector<SoilProperties> compatible(count);
        for (std::size_t m = 0; m < count; ++m) {
            const double effective_percent = 100.0 * ratio * strains.max_strain[m];
            step.gave.push_back(clamped_log_strain(sublayers[m].curve_values, effective_percent));
            compatible[m] = properties_at_strain(sublayers[m].curve_values, effective_percent);
        }
        step.property_change_percent = largest_property_change(properties, compatible);
        return step;
    };
    const FixedPointOutcome outcome = iterate_to_fixed_point(solve, first, settings);
    // The results are the solution the outcome names: solved again with its
    // properties (and shapes) if a later one was not better.
    solve_at(outcome.solved_at);
    for (std::size_t m = 0; m < count; ++m) {
        properties[m] = properties_at_strain(sublayers[m].curve_values, strain_percent_at[m]);
    }
    if (options.frequency_dependent) solved_with = shapes_solved_with[outcome.result_iteration - 1];

    // Where the results are the last solution, its strains are already in
    // the workspace: only the rest is computed.
    const bool last_is_result = outcome.result_iteration == outcome.iterations && last_solved_at == solved_at;
    const ColumnResponse response =
        column_response(column_layers(sublayers, properties, profile.complex_modulus), base, type, motion,
                        last_is_result ? ResponseDetail::everything_strains_kept : ResponseDetail::everything, {},
                        workspace, by_frequency, options.input.depth);
    const std::string bound_warning = amplification_bound_warning(response.bounded, options.input, response.df_hz,
                                                                  profile.discretization.max_frequency_hz);
    const char* method = options.frequency_dependent ? "frequency-dependent" : "equivalent-linear";
    SiteResults results = frequency_domain_results(method, profile, sublayers, motion, type, response);
    if (!bound_warning.empty()) results.warnings.push_back(bound_warning);
    results.depths = depth_response(column_layers(sublayers, properties, profile.complex_modulus), sublayers, base, type, motion,
                                    options.output_depths_m, by_frequency, options.input.depth);
    const TransferFunctions compatible_transfer =
        transfer_functions(column_layers(sublayers, properties, profile.complex_modulus), base, type,
                           result_frequencies(profile.discretization.max_frequency_hz, motion.dt_s), {}, by_frequency,
                           options.input.depth);
    for (const auto& value : compatible_transfer.top[0]) results.transfer.strain_compatible.push_back(std::abs(value));
    for (std::size_t m = 0; m < count; ++m) {
        results.sublayers[m].effective_strain_percent = 100.0 * ratio * response.max_strain[m];
        results.sublayers[m].g_gmax = properties[m].g_gmax;
        results.sublayers[m].damping_percent = properties[m].damping_percent;
    }
    RunStatistics& statistics = results.statistics;
    statistics.equivalent_linear_iterations = outcome.iterations;
    statistics.largest_change_percent = outcome.property_change_percent;
    statistics.largest_strain_change_percent = outcome.strain_change_percent;
    statistics.equivalent_linear_tolerance_percent = options.tolerance_percent;
    statistics.effective_strain_ratio = ratio;
    statistics.estimated_strain_error_percent = outcome.estimated_error_percent;
    statistics.equivalent_linear_converged = outcome.converged;
    results.converged = outcome.converged;
    if (!outcome.converged) {
        results.warnings.push_back(not_converged_warning(method, outcome, options.tolerance_percent,
                                                         results.sublayers[outcome.worst].depth_m));
    }
    statistics.run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return results;
}

}  // namespace dampmatch_site
