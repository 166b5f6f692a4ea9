#pragma once
// Small profiles for the frequency-domain tests, built as records.
#include <cmath>
#include <string>
#include <vector>

#include "curve_sets/curve_set_reading.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

inline LayerCurves linear_curves(double damping_percent) {
    LayerCurves curves{"linear", {}};
    for (int i = 0; i < curve_rows; ++i) curves.values.push_back(1e-4 * std::pow(10.0, 5.0 * i / (curve_rows - 1)));
    curves.values.insert(curves.values.end(), curve_rows, 1.0);
    curves.values.insert(curves.values.end(), curve_rows, damping_percent);
    return curves;
}

inline ProfileLayer layer(double thickness_m, double unit_weight_kn_m3, double vs_m_s, LayerCurves curves) {
    ProfileLayer l;
    l.thickness_m = thickness_m;
    l.unit_weight_kn_m3 = unit_weight_kn_m3;
    l.vs_m_s = vs_m_s;
    l.curves = std::move(curves);
    return l;
}

// 30 m, Vs 200 m/s, 18 kN/m3 over rock of Vs 800 m/s, 22 kN/m3.
inline Profile uniform_profile(double damping_percent, double rock_damping_percent = 0.0) {
    Profile p;
    p.source = "uniform layer";
    p.layers = {layer(30.0, 18.0, 200.0, linear_curves(damping_percent))};
    p.bedrock = {800.0, 22.0, rock_damping_percent};
    return p;
}

// Each layer into equal sublayers no thicker than max_thickness_m.
inline std::vector<Sublayer> equal_sublayers(const Profile& profile, double max_thickness_m) {
    std::vector<Sublayer> sublayers;
    double top_m = 0;
    for (int i = 0; i < static_cast<int>(profile.layers.size()); ++i) {
        const ProfileLayer& l = profile.layers[i];
        const int count = static_cast<int>(std::ceil(l.thickness_m / max_thickness_m - 1e-9));
        for (int k = 0; k < count; ++k) {
            Sublayer sublayer{i, top_m, l.thickness_m / count, l.vs_m_s, density_t_m3(l.unit_weight_kn_m3), gmax_kpa(l)};
            sublayer.depth_m = top_m + 0.5 * sublayer.thickness_m;
            sublayer.curve_values = l.curves.values;
            sublayers.push_back(sublayer);
            top_m += l.thickness_m / count;
        }
    }
    return sublayers;
}

}  // namespace dampmatch_site
