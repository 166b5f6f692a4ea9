// Profile layers whose curves come from a model: made at the stress the layer
// gives, or at the one of its mid-depth; other layers are left as they are.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "profile/layer_curve_models.hpp"
#include "reading/input_error.hpp"

namespace {

using dampmatch_site::CurveModel;

dampmatch_site::ProfileLayer layer(double thickness_m, double unit_weight_kn_m3) {
    dampmatch_site::ProfileLayer made;
    made.thickness_m = thickness_m;
    made.unit_weight_kn_m3 = unit_weight_kn_m3;
    made.vs_m_s = 200;
    made.curves = {"clay.csv", std::vector<double>(45, 1.0)};
    return made;
}

CurveModel clay() {
    CurveModel model;
    model.plasticity_index_percent = 20;
    return model;
}

const std::vector<std::string> keys = {"layer 1: curves.mean_stress", "layer 2: curves.mean_stress",
                                       "layer 3: curves.mean_stress"};

TEST(LayerCurveModels, StressGivenOrAtMidDepthAndOtherLayersUntouched) {
    // Layer 2, 4-10 m under 4 m of 18 kN/m³, 19 kN/m³, no water, K0 0.5:
    // σ'v = 72 + 19·3 = 129, σ'm = 129·2/3 = 86 kPa.
    dampmatch_site::Profile profile;
    profile.layers = {layer(4, 18), layer(6, 19), layer(10, 20)};
    profile.layers[2].mean_stress_kpa = 150;
    make_model_curves(profile, {std::nullopt, clay(), clay()}, keys);

    EXPECT_EQ(profile.layers[0].curves.description, "clay.csv");
    EXPECT_EQ(profile.layers[0].curves.values, std::vector<double>(45, 1.0));
    EXPECT_FALSE(profile.layers[0].mean_stress_kpa);

    ASSERT_TRUE(profile.layers[1].mean_stress_kpa);
    EXPECT_NEAR(*profile.layers[1].mean_stress_kpa, 86, 1e-12);
    EXPECT_EQ(profile.layers[1].curves.values,
              model_curve_values(clay(), *profile.layers[1].mean_stress_kpa, dampmatch_site::default_model_strains()));
    EXPECT_EQ(profile.layers[1].curves.description, describe_curve_model(clay(), *profile.layers[1].mean_stress_kpa));

    EXPECT_EQ(*profile.layers[2].mean_stress_kpa, 150);
    EXPECT_EQ(profile.layers[2].curves.values, model_curve_values(clay(), 150, dampmatch_site::default_model_strains()));
}

TEST(LayerCurveModels, SoilLighterThanWaterNeedsAStressOfItsOwn) {
    // Water at the surface, 9 kN/m³: σ'v at 1 m = 9 - 9.81 < 0.
    dampmatch_site::Profile profile;
    profile.layers = {layer(2, 9)};
    profile.water_table_m = 0;
    try {
        make_model_curves(profile, {clay()}, keys);
        FAIL();
    } catch (const dampmatch_site::InputError& error) {
        EXPECT_STREQ(error.what(),
                     "layer 1: curves.mean_stress: not given, and the mean effective stress at mid-depth is -0.54 kPa, "
                     "not positive");
    }
}

}  // namespace
