#include "frequency/equivalent_linear_analysis.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "frequency/column_response.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/frequency_domain_results.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

double change_percent(double before, double after) {
    if (before == after) return 0.0;
    return 100.0 * std::abs(after - before) / std::max(std::abs(before), std::abs(after));
}

struct LargestChange {
    double percent = 0;
    std::size_t sublayer = 0;
};

LargestChange largest_change(const std::vector<SoilProperties>& before, const std::vector<SoilProperties>& after) {
    LargestChange largest;
    for (std::size_t m = 0; m < before.size(); ++m) {
        const double change = std::max(change_percent(before[m].g_gmax, after[m].g_gmax),
                                       change_percent(before[m].damping_percent, after[m].damping_percent));
        if (change > largest.percent) largest = {change, m};
    }
    return largest;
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
    const HalfSpace base = half_space(profile.bedrock);
    const double ratio = effective_strain_ratio(options.magnitude);
    auto curves_of = [&](std::size_t m) -> const std::vector<double>& { return sublayers[m].curve_values; };

    std::vector<SoilProperties> properties(sublayers.size());
    for (std::size_t m = 0; m < sublayers.size(); ++m) properties[m] = smallest_strain_properties(curves_of(m));

    std::vector<SoilProperties> compatible(sublayers.size());
    std::vector<double> effective_strain_percent(sublayers.size());
    LargestChange change;
    int iterations = 0;
    for (;;) {
        ++iterations;
        const ColumnResponse strains =
            column_response(column_layers(sublayers, properties), base, type, motion, ResponseDetail::strains);
        for (std::size_t m = 0; m < sublayers.size(); ++m) {
            effective_strain_percent[m] = 100.0 * ratio * strains.max_strain[m];
            compatible[m] = properties_at_strain(curves_of(m), effective_strain_percent[m]);
        }
        change = largest_change(properties, compatible);
        if (change.percent < options.tolerance_percent || iterations == options.max_iterations) break;
        properties = compatible;
    }

    const ColumnResponse response =
        column_response(column_layers(sublayers, properties), base, type, motion, ResponseDetail::everything);
    SiteResults results = frequency_domain_results("equivalent-linear", profile, sublayers, motion, type, response);
    for (std::size_t m = 0; m < sublayers.size(); ++m) {
        results.sublayers[m].effective_strain_percent = effective_strain_percent[m];
        results.sublayers[m].g_gmax = properties[m].g_gmax;
        results.sublayers[m].damping_percent = properties[m].damping_percent;
    }
    results.statistics.equivalent_linear_iterations = iterations;
    results.statistics.largest_change_percent = change.percent;
    results.statistics.effective_strain_ratio = ratio;
    results.statistics.equivalent_linear_converged = change.percent < options.tolerance_percent;
    if (!results.statistics.equivalent_linear_converged) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "equivalent-linear: not converged in %d iterations; G or damping still changed by %.3g %% "
                      "in the last one (sublayer %zu, at %.4g m)",
                      iterations, change.percent, change.sublayer + 1, results.sublayers[change.sublayer].depth_m);
        results.warnings.push_back(text);
    }
    results.statistics.run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return results;
}

}  // namespace dampmatch_site
