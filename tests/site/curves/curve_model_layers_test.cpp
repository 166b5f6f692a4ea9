// Profile layers whose curves come from a published model: made at the mean
// effective stress the layer gives, or at the one of its mid-depth, and every
// bad parameter stopped with the file, the line, the layer and the key.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "curve_sets/curve_models.hpp"
#include "profile/profile_reading.hpp"
#include "reading/input_error.hpp"

namespace {

// Water at 5 m, inside the second layer; the third gives its own stress.
const std::string three_layers = R"(water_table = 5.0
[[layer]]
name = "sand"
thickness = 4.0
unit_weight = 18.0
vs = 180.0
curves = { model = "darendeli", plasticity_index = 0 }
[[layer]]
name = "clay"
thickness = 6.0
unit_weight = 19.0
vs = 220.0
k0 = 1.0
curves = { model = "darendeli", plasticity_index = 20, ocr = 2.0, frequency = 2.0, cycles = 15 }
[[layer]]
name = "gravel"
thickness = 10.0
unit_weight = 20.0
vs = 400.0
curves = { model = "menq", uniformity = 10, d50 = 5, mean_stress = 250 }
[bedrock]
vs = 900.0
unit_weight = 22.0
)";

std::string replaced(const std::string& text, const std::string& part, const std::string& by) {
    std::string changed = text;
    const std::size_t at = changed.find(part);
    if (at == std::string::npos) throw std::logic_error("no text " + part);
    changed.replace(at, part.size(), by);
    return changed;
}

dampmatch_site::CurveModelParameters darendeli(double plasticity_index, double ocr, double frequency_hz, double cycles) {
    dampmatch_site::CurveModelParameters model;
    model.plasticity_index_percent = plasticity_index;
    model.ocr = ocr;
    model.frequency_hz = frequency_hz;
    model.cycles = cycles;
    return model;
}

TEST(CurveModelLayers, CurvesAreTheModelsAtTheMeanStressOfTheirMidDepth) {
    // sand, z = 2 m:  σ'v = 18·2 = 36, above the water;   σ'm = 36·(1 + 1)/3 = 24
    // clay, z = 7 m:  σv = 72 + 19·3 = 129, u = 9.81·2 = 19.62, σ'v = 109.38;  K0 1: σ'm = 109.38
    // gravel: mean_stress = 250 as given
    const dampmatch_site::Profile profile = dampmatch_site::read_profile_text(three_layers, "p.toml", "");
    ASSERT_EQ(profile.layers.size(), 3u);
    const double expected[] = {24, 109.38, 250};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(profile.layers[i].mean_stress_kpa) << "layer " << i + 1;
        EXPECT_NEAR(*profile.layers[i].mean_stress_kpa, expected[i], 1e-12) << "layer " << i + 1;
    }
    const std::vector<double> strains = dampmatch_site::default_model_strains();
    EXPECT_EQ(profile.layers[0].curves.values, model_curve_values(darendeli(0, 1, 1, 10), 24, strains));
    EXPECT_EQ(profile.layers[1].curves.values,
              model_curve_values(darendeli(20, 2, 2, 15), *profile.layers[1].mean_stress_kpa, strains));
    dampmatch_site::CurveModelParameters gravel;
    gravel.kind = dampmatch_site::CurveModelKind::menq;
    gravel.uniformity = 10;
    gravel.d50_mm = 5;
    EXPECT_EQ(profile.layers[2].curves.values, model_curve_values(gravel, 250, strains));
    EXPECT_EQ(profile.layers[2].curves.description, "Menq: Cu 10, D50 5 mm, σm 250 kPa, N 10");
}

std::string error_of(const std::string& text) {
    try {
        dampmatch_site::read_profile_text(text, "p.toml", "");
    } catch (const dampmatch_site::InputError& error) {
        return error.what();
    }
    return "(read without error)";
}

TEST(CurveModelLayers, BadParametersNameTheFileLineLayerAndKey) {
    const std::string sand = "curves = { model = \"darendeli\", plasticity_index = 0 }";
    const std::string gravel = "curves = { model = \"menq\", uniformity = 10, d50 = 5, mean_stress = 250 }";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"PlasticityIndexMissing", replaced(three_layers, sand, "curves = { model = \"darendeli\" }"),
         "p.toml:7: layer 1 (sand): curves: plasticity_index: missing; the darendeli model needs it"},
        {"PlasticityIndexNegative", replaced(three_layers, sand, "curves = { model = \"darendeli\", plasticity_index = -4 }"),
         "p.toml:7: layer 1 (sand): curves: plasticity_index: -4 is negative"},
        {"OcrNotANumber", replaced(three_layers, sand, "curves = { model = \"darendeli\", plasticity_index = 0, ocr = \"one\" }"),
         "p.toml:7: layer 1 (sand): curves: ocr 'one' is not a number"},
        {"UniformityBelowOne", replaced(three_layers, gravel, "curves = { model = \"menq\", uniformity = 0.5, d50 = 5 }"),
         "p.toml:20: layer 3 (gravel): curves: uniformity: 0.5 is below 1 (Cu = D60/D10 is at least 1)"},
        {"D50Missing", replaced(three_layers, gravel, "curves = { model = \"menq\", uniformity = 10 }"),
         "p.toml:20: layer 3 (gravel): curves: d50: missing; the menq model needs it"},
        {"MeanStressZero", replaced(three_layers, gravel, "curves = { model = \"menq\", uniformity = 10, d50 = 5, mean_stress = 0 }"),
         "p.toml:20: layer 3 (gravel): curves: mean_stress: 0 is not a positive stress in kPa"},
        {"KeyOfTheOtherModel", replaced(three_layers, gravel, "curves = { model = \"menq\", uniformity = 10, d50 = 5, ocr = 2 }"),
         "p.toml:20: layer 3 (gravel): curves: ocr: does not apply to the menq model"},
        {"KeyUnknown", replaced(three_layers, sand, "curves = { model = \"darendeli\", plasticity_index = 0, pi = 3 }"),
         "p.toml:7: layer 1 (sand): curves: unknown key 'pi'"},
        {"ModelUnknown", replaced(three_layers, sand, "curves = { model = \"Darendeli\", plasticity_index = 0 }"),
         "p.toml:7: layer 1 (sand): curves: model 'Darendeli' is not a curve model (known: linear, darendeli, menq)"},
        {"SoilLighterThanWater", replaced(replaced(three_layers, "water_table = 5.0", "water_table = 0.0"),
                                         "unit_weight = 18.0", "unit_weight = 9.0"),
         "p.toml:7: layer 1 (sand): curves: mean_stress: not given, and the mean effective stress is -0.36 kPa at "
         "0.6667 m below the layer's top, not positive (soil lighter than water below the water table?)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.text), c.message) << c.name;
    }
}

}  // namespace
