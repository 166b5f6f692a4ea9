#pragma once
// The forms a layer's `curves` value takes in a profile, each turned into the
// 45 values the model library reads, and checked as `dampmatch check` checks
// a curve set file:
//   curves = "example"                          the built-in example curve set
//   curves = { file = "clay.csv" }              a curve set file
//   curves = { values = [45 numbers] }          strains %, G/Gmax, damping %
//   curves = { model = "linear", damping = 2 }  a curve model, by name
//   curves = { model = "darendeli", plasticity_index = 20, ocr = 1 }
//   curves = { model = "menq", uniformity = 10, d50 = 5 }
//                                               published models, at the layer's
//                                               mean_stress or its mid-depth one
#include <string>
#include <vector>

#include "curve_sets/curve_set_reading.hpp"
#include "profile/profile.hpp"
#include "profile/toml_fields.hpp"

namespace dampmatch_site {

struct CurveFormContext {
    const Profile& profile;       // the layers above complete, top-level fields read
    ProfileLayer& layer;          // its other fields read; a model may set mean_stress_kpa
    std::string directory;        // anchors relative curve-file paths
    std::vector<std::string>& warnings;
};

// `curves = { model = NAME, ... }`: `curves` holds the whole table, model
// included; the reader checks every other key.
using CurveModelReader = LayerCurves (*)(const TableFields& curves, CurveFormContext& context);

struct CurveModel {
    const char* name;
    CurveModelReader read;
};

// Every model a profile can name.
const std::vector<CurveModel>& curve_models();

// Throws InputError naming the profile, the layer, the key and the value.
LayerCurves read_layer_curves(const toml::node& curves, const TableFields& layer_fields, CurveFormContext& context);

// G/Gmax = 1 and the given damping at 15 strains from 0.0001 % to 10 %.
std::vector<double> linear_curve_values(double damping_percent);

// The 45 values of a curve set the profile gave, read as `dampmatch check`
// reads them; its source says where they came from ("clay.csv", "values").
CurveSetInput curve_set_from_values(const std::vector<double>& values, const std::string& source);

// A curve set's check errors stop the reading, naming the layer and `node`;
// its warnings are collected.
void check_layer_curves(const CurveSetInput& input, const TableFields& layer_fields, const toml::node& node,
                        std::vector<std::string>& warnings);

}  // namespace dampmatch_site
