// The mean effective stress at each layer's mid-depth, worked by hand.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "profile/mean_effective_stress.hpp"

namespace {

dampmatch_site::ProfileLayer layer(double thickness_m, double unit_weight_kn_m3, double k0) {
    dampmatch_site::ProfileLayer made;
    made.thickness_m = thickness_m;
    made.unit_weight_kn_m3 = unit_weight_kn_m3;
    made.vs_m_s = 200;
    made.k0 = k0;
    return made;
}

const std::vector<dampmatch_site::ProfileLayer> three_layers = {layer(4, 18, 0.5), layer(6, 19, 1.0), layer(10, 20, 0.4)};

// Each layer under the ones above it, as a profile is read.
std::vector<double> mid_depth_stresses(std::optional<double> water_table_m) {
    std::vector<double> stresses;
    std::vector<dampmatch_site::ProfileLayer> above;
    for (const dampmatch_site::ProfileLayer& here : three_layers) {
        stresses.push_back(dampmatch_site::mid_depth_mean_stress_kpa(above, here, water_table_m));
        above.push_back(here);
    }
    return stresses;
}

TEST(MeanEffectiveStress, WaterTableInsideTheSecondLayer) {
    // Layers 0-4 m (18 kN/m³, K0 0.5), 4-10 m (19, K0 1), 10-20 m (20, K0 0.4);
    // water at 5 m, γw = 9.81 kN/m³.
    //   layer 1, z = 2 m:  σv = 18·2 = 36;             u = 0;           σ'v = 36
    //                      σ'm = 36·(1 + 1)/3 = 24
    //   layer 2, z = 7 m:  σv = 72 + 19·3 = 129;       u = 9.81·2 = 19.62;  σ'v = 109.38
    //                      σ'm = 109.38·(1 + 2)/3 = 109.38
    //   layer 3, z = 15 m: σv = 72 + 114 + 20·5 = 286; u = 9.81·10 = 98.1;  σ'v = 187.9
    //                      σ'm = 187.9·(1 + 0.8)/3 = 112.74
    const std::vector<double> stresses = mid_depth_stresses(5.0);
    ASSERT_EQ(stresses.size(), 3u);
    EXPECT_NEAR(stresses[0], 24, 1e-12);
    EXPECT_NEAR(stresses[1], 109.38, 1e-12);
    EXPECT_NEAR(stresses[2], 112.74, 1e-12);
}

TEST(MeanEffectiveStress, NoWaterTableLeavesTheTotalStress) {
    // σv at 7 m = 129, at 15 m = 286: σ'm = 129 and 286·0.6 = 171.6.
    const std::vector<double> stresses = mid_depth_stresses(std::nullopt);
    EXPECT_NEAR(stresses[0], 24, 1e-12);
    EXPECT_NEAR(stresses[1], 129, 1e-12);
    EXPECT_NEAR(stresses[2], 171.6, 1e-12);
}

TEST(MeanEffectiveStress, WaterAtTheSurfaceBuoysEveryLayer) {
    // z = 2 m: σ'v = 36 - 19.62 = 16.38, σ'm = 16.38·2/3 = 10.92.
    EXPECT_NEAR(mid_depth_stresses(0.0)[0], 10.92, 1e-12);
}

}  // namespace
