#include "frequency/linear_analysis.hpp"

#include <chrono>
#include <cstddef>

#include "frequency/column_response.hpp"
#include "frequency/curve_properties.hpp"
#include "frequency/frequency_domain_results.hpp"
#include "frequency/transfer_functions.hpp"

namespace dampmatch_site {

SiteResults run_linear(const Profile& profile, const std::vector<Sublayer>& sublayers, const Motion& motion,
                       MotionType type) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<SoilProperties> properties(sublayers.size());
    for (std::size_t m = 0; m < sublayers.size(); ++m) {
        properties[m] = smallest_strain_properties(profile.layers[sublayers[m].layer_index].curves);
    }
    const std::vector<ColumnLayer> layers = column_layers(sublayers, properties);
    const HalfSpace base = half_space(profile.bedrock);
    const ColumnResponse response = column_response(layers, base, type, motion, ResponseDetail::everything);

    SiteResults results = frequency_domain_results("linear", profile, sublayers, motion, type, response);
    const TransferFunctions theory = transfer_functions(layers, base, type, results.amplification.frequency_hz);
    for (const auto& value : theory.top[0]) results.amplification.theory.push_back(std::abs(value));
    results.statistics.run_time_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return results;
}

}  // namespace dampmatch_site
