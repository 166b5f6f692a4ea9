#include "frequency/linear_analysis.hpp"

#include <chrono>
#include <cstddef>

#include "common/work_pool.hpp"
#include "frequency/column_response.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/depth_response.hpp"
#include "frequency/frequency_domain_results.hpp"
#include "frequency/transfer_functions.hpp"

namespace dampmatch_site {
namespace {

std::vector<ColumnLayer> smallest_strain_column(const std::vector<Sublayer>& sublayers, ComplexModulusForm form) {
    std::vector<SoilProperties> properties(sublayers.size());
    for (std::size_t m = 0; m < sublayers.size(); ++m) {
        properties[m] = smallest_strain_properties(sublayers[m].curve_values);
    }
    return column_layers(sublayers, properties, form);
}

}  // namespace

SiteResults run_linear(const Profile& profile, const std::vector<Sublayer>& sublayers, const Motion& motion,
                       MotionType type, const std::vector<double>& output_depths_m, const BoundedInput& input,
                       std::size_t threads) {
    const auto start = std::chrono::steady_clock::now();
    check_damping_for_modulus_form(profile, sublayers);
    const std::vector<ColumnLayer> column = smallest_strain_column(sublayers, profile.complex_modulus);
    // The workspace's transfer functions are let go before the results are made.
    const ColumnResponse response = [&] {
        ResponseWorkspace workspace;
        workspace.threads = threads_for_run(threads, sublayers.size());
        return column_response(column, half_space(profile.bedrock, profile.complex_modulus), type, motion,
                               ResponseDetail::everything, {}, workspace, {}, input.depth);
    }();
    const std::string bound_warning = amplification_bound_warning(response.bounded, input, response.df_hz,
                                                                  profile.discretization.max_frequency_hz);
    SiteResults results = frequency_domain_results("linear", profile, sublayers, motion, type, response);
    if (!bound_warning.empty()) results.warnings.push_back(bound_warning);
    results.depths = depth_response(column, sublayers, half_space(profile.bedrock, profile.complex_modulus), type,
                                    motion, output_depths_m, {}, input.depth);
    for (std::size_t m = 0; m < sublayers.size(); ++m) {
        const SoilProperties properties = smallest_strain_properties(sublayers[m].curve_values);
        results.sublayers[m].g_gmax = properties.g_gmax;
        results.sublayers[m].damping_percent = properties.damping_percent;
    }
    results.statistics.run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return results;
}

std::vector<double> linear_surface_amplification(const Profile& profile, const std::vector<Sublayer>& sublayers,
                                                 MotionType type, const std::vector<double>& frequency_hz,
                                                 const InputDepth& input) {
    const TransferFunctions transfer =
        transfer_functions(smallest_strain_column(sublayers, profile.complex_modulus),
                           half_space(profile.bedrock, profile.complex_modulus), type, frequency_hz, {}, {}, input);
    std::vector<double> amplitude;
    for (const auto& value : transfer.top[0]) amplitude.push_back(std::abs(value));
    return amplitude;
}

}  // namespace dampmatch_site
