#pragma once
// A soil profile as read from its file and checked: layers over an elastic
// bedrock, with everything the analyses need and nothing of the file itself.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "curve_sets/curve_models.hpp"
#include "profile/complex_modulus_form.hpp"
#include "variation/variation_settings.hpp"

namespace dampmatch_site {

constexpr double gravity_m_s2 = 9.81;

// More equivalent-linear iterations than this are refused: each is a whole
// solution of the column.
constexpr int max_equivalent_linear_iterations = 1000;

// More output depths than this are refused: each holds the whole motion's
// histories and path and writes three files of them.
constexpr std::size_t max_output_depths = 1000;

// A layer's curve set, ready for the model library: 15 strains (percent),
// 15 G/Gmax and 15 damping ratios (percent), in input order.
struct LayerCurves {
    std::string description;  // "built-in example", "clay.csv", "linear, 2 % damping", ...
    std::vector<double> values;
    std::string file_path{};  // the curve file read, as opened; empty for other forms
};

// A shear strength known for a layer: undrained, or drained, c' + σ'v tan φ'
// at each depth. σ'v is the normal effective stress on the horizontal
// planes the column shears on, where the model carries its stress.
struct ShearStrength {
    std::optional<double> strength_kpa;
    std::optional<double> friction_angle_deg;
    double cohesion_kpa = 0;  // with a friction angle only
};

// The strength at a vertical effective stress; nothing when none is known.
std::optional<double> strength_at_kpa(const ShearStrength& strength, double vertical_stress_kpa);

// A layer whose curves a published model makes: at the mean effective stress
// given, or else at each sublayer's own; corrected to a strength, where one
// is given with them.
struct ModelCurves {
    CurveModelParameters model;
    std::optional<double> mean_stress_kpa;  // as given; else each sublayer's
    std::optional<double> vertical_stress_kpa;  // kishida's, as given; else each sublayer's
    std::vector<double> strains_percent;
    ShearStrength corrected_to;             // none: the model's curves as they are
    double transition_strain_percent = 0;   // where the correction leaves the model's curve
};

struct ProfileLayer {
    std::string name;  // may be empty
    double thickness_m = 0;
    double unit_weight_kn_m3 = 0;
    double vs_m_s = 0;
    LayerCurves curves;
    double k0 = 0.5;                         // for the mean effective stress of curve models
    std::optional<double> mean_stress_kpa;   // given in the file, or computed at mid-depth
    std::optional<ModelCurves> model_curves;  // the sublayers' curves are then made from it
    ShearStrength strength;                   // given with the layer, to check its curves against
    std::optional<CurveDeviation> curve_deviation;  // a varied profile's: its sublayers' curves move by it
};

struct Bedrock {
    double vs_m_s = 0;
    double unit_weight_kn_m3 = 0;
    double damping_percent = 0;
};

struct Discretization {
    double max_frequency_hz = 25.0;
    double wavelength_fraction = 0.25;  // sublayer thickness <= fraction * vs / max_frequency
};

// An optional viscous term on top of the model's hysteretic damping.
struct RayleighDamping {
    double damping_percent = 0;
    double first_frequency_hz = 0;
    double second_frequency_hz = 0;
};

// How the equivalent-linear iteration is run, where the profile or the
// command line says so; what neither says takes the method's defaults.
struct EquivalentLinearSettings {
    std::optional<double> strain_ratio;  // effective over largest strain
    std::optional<double> tolerance_percent;
    std::optional<int> iterations;  // at most
};

// One key of a profile's [rvt] as --rvt would read it: a number as the
// shortest text that reads back as the same double, a fas or psa file
// relative to the profile's directory; with its line, for messages.
struct ProfileRvtKey {
    std::string key;
    std::string value;
    int line = 0;
};

struct Profile {
    std::string source;  // the file name, or "built-in example"
    std::string sha256;  // of the file's bytes; empty for a profile from text
    std::string title;
    std::vector<ProfileLayer> layers;  // top down
    Bedrock bedrock;
    Discretization discretization;
    std::optional<RayleighDamping> rayleigh;
    // A viscous damping proportional to frequency (C = b K), this many percent
    // at max_frequency, where the mesh cuts off; the nonlinear method's only.
    double high_frequency_damping_percent = 0;
    std::optional<double> water_table_m;  // depth below the surface
    EquivalentLinearSettings equivalent_linear;
    // [damping] complex_modulus: how the frequency-domain methods form G*.
    ComplexModulusForm complex_modulus = ComplexModulusForm::seed;
    // [input] depth: where the motion is given (m from the surface), as
    // --motion-depth gives it, which goes over it; empty: the column's base.
    std::optional<double> motion_depth_m;
    // [rvt]: the profile's runs are RVT runs with these keys (none: the
    // built-in point source's defaults), --rvt's going over them.
    std::optional<std::vector<ProfileRvtKey>> rvt;
    std::vector<double> output_depths_m;  // [output] depths: results at these depths, max_output_depths at most
    std::optional<StudySettings> variation;  // [variation]: a randomized study of the profile
    // `library = "mkz"`: the model library the nonlinear method loads where
    // the command or Python names none: a name (library_names.hpp) as
    // written, else a path relative to the profile's directory; empty when
    // not given. The other methods load no library and leave it unread.
    std::string library;
    std::vector<std::string> warnings;    // what `dampmatch check` would warn about the curve sets
};

inline double density_t_m3(double unit_weight_kn_m3) { return unit_weight_kn_m3 / gravity_m_s2; }

// gmax = unit_weight / g * vs^2, in kPa.
inline double gmax_kpa(const ProfileLayer& layer) {
    return density_t_m3(layer.unit_weight_kn_m3) * (layer.vs_m_s * layer.vs_m_s);
}

// One model layer of the analysis: a layer is split into equal sublayers.
struct Sublayer {
    int layer_index = 0;
    double top_m = 0;
    double thickness_m = 0;
    double vs_m_s = 0;
    double density_t_m3 = 0;
    double gmax_kpa = 0;
    std::vector<double> curve_values;  // its 45 values: the layer's, or its model's at its own stress
    double vertical_stress_kpa = 0;    // effective, at mid-depth
    // What its curves carry at large strain: the model holds the stress of
    // their last point, gmax × strain × G/Gmax there.
    double implied_strength_kpa = 0;
    std::optional<double> given_strength_kpa;  // the layer's strength at its depth, where one is given
    // Curve models: the mean effective stress its curves were made at, and
    // their reference strain γr there.
    std::optional<double> mean_stress_kpa;
    std::optional<double> reference_strain_percent;
    double depth_m = 0;  // mid-depth
};

}  // namespace dampmatch_site
