#include "frequency/soil_column.hpp"

#include <cstddef>

namespace dampmatch_site {

std::vector<ColumnLayer> column_layers(const std::vector<Sublayer>& sublayers,
                                       const std::vector<SoilProperties>& properties) {
    std::vector<ColumnLayer> layers(sublayers.size());
    for (std::size_t i = 0; i < sublayers.size(); ++i) {
        layers[i].thickness_m = sublayers[i].thickness_m;
        layers[i].density_t_m3 = sublayers[i].density_t_m3;
        layers[i].shear_modulus_kpa = sublayers[i].gmax_kpa * properties[i].g_gmax;
        layers[i].damping = properties[i].damping_percent / 100.0;
    }
    return layers;
}

HalfSpace half_space(const Bedrock& bedrock) {
    return {density_t_m3(bedrock.unit_weight_kn_m3), bedrock.vs_m_s, bedrock.damping_percent / 100.0};
}

}  // namespace dampmatch_site
