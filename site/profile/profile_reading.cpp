#include "profile/profile_reading.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>

#include "profile/curve_forms.hpp"
#include "profile/library_names.hpp"
#include "profile/plausibility_checks.hpp"
#include "profile/rvt_table.hpp"
#include "profile/strength_checks.hpp"
#include "profile/strength_fields.hpp"
#include "profile/sublayers.hpp"
#include "profile/toml_fields.hpp"
#include "profile/variation_reading.hpp"
#include "reading/input_error.hpp"
#include "reading/text_encoding.hpp"
#include "reading/toml_bounds.hpp"
#include "reading/table_reading.hpp"
#include "reading/whole_file_reading.hpp"
#include "reading/file_digests.hpp"

namespace dampmatch_site {
namespace {

std::string layer_place(int index, const std::string& name) {
    std::string place = "layer " + std::to_string(index);
    if (!name.empty()) place += " (" + printable(name) + ")";
    return place;
}

// Beyond any material by orders of magnitude: a slip of units (N/m3) or of
// the keyboard, which would also leave the frequency-domain methods with
// impedance contrasts no double resolves. The plausible range is a warning.
double unit_weight(const TableFields& fields) {
    constexpr double heaviest_kn_m3 = 1e4;
    const double kn_m3 = fields.positive("unit_weight");
    if (kn_m3 > heaviest_kn_m3) {
        fields.fail(*fields.find("unit_weight"), "unit_weight",
                    "is above 10000 kN/m3, heavier than any material (soils and rocks weigh 10 to 30 kN/m3; "
                    "given in N/m3?)");
    }
    return kn_m3;
}

ProfileLayer read_layer(const TableFields& fields, const Profile& profile, const std::string& directory,
                        const ImplausibleValues& implausible, std::vector<std::string>& warnings) {
    fields.reject_unknown(
        {"name", "thickness", "unit_weight", "vs", "curves", "k0", "strength_kpa", "friction_angle", "cohesion_kpa"});
    ProfileLayer layer;
    layer.thickness_m = fields.positive("thickness");
    layer.unit_weight_kn_m3 = unit_weight(fields);
    layer.vs_m_s = fields.positive("vs");
    check_layer_values(fields, layer.thickness_m, layer.unit_weight_kn_m3, layer.vs_m_s, implausible, warnings);
    if (const std::optional<double> k0 = fields.optional_positive("k0")) layer.k0 = *k0;
    layer.strength = read_shear_strength(fields);
    const toml::node* curves = fields.find("curves");
    if (!curves) fields.fail_missing("curves");
    CurveFormContext context{profile, layer, directory, warnings};
    layer.curves = read_layer_curves(*curves, fields, context);
    return layer;
}

Bedrock read_bedrock(const TableFields& fields, const ImplausibleValues& implausible,
                     std::vector<std::string>& warnings) {
    fields.reject_unknown({"vs", "unit_weight", "damping"});
    Bedrock bedrock;
    bedrock.vs_m_s = fields.positive("vs");
    bedrock.unit_weight_kn_m3 = unit_weight(fields);
    check_layer_values(fields, std::nullopt, bedrock.unit_weight_kn_m3, bedrock.vs_m_s, implausible, warnings);
    bedrock.damping_percent = fields.optional_non_negative("damping").value_or(0.0);
    return bedrock;
}

Discretization read_discretization(const TableFields& fields) {
    fields.reject_unknown({"max_frequency", "wavelength_fraction"});
    Discretization discretization;
    if (const auto frequency = fields.optional_positive("max_frequency")) discretization.max_frequency_hz = *frequency;
    if (const auto fraction = fields.optional_positive("wavelength_fraction")) {
        if (*fraction > 1) fields.fail(*fields.find("wavelength_fraction"), "wavelength_fraction", "is above 1");
        discretization.wavelength_fraction = *fraction;
    }
    return discretization;
}

// [damping] rayleigh = { damping = 0.5, frequencies = [1.0, 10.0] }
std::optional<RayleighDamping> read_rayleigh(const TableFields& fields) {
    const toml::node* node = fields.find("rayleigh");
    if (!node) return std::nullopt;
    const toml::table* table = node->as_table();
    if (!table) fields.fail(*node, "rayleigh", "is not a table { damping = ..., frequencies = [f1, f2] }");
    const TableFields rayleigh{*table, fields.source, "damping: rayleigh"};
    rayleigh.reject_unknown({"damping", "frequencies"});
    RayleighDamping damping;
    damping.damping_percent = rayleigh.positive("damping");
    const toml::node* frequencies = rayleigh.find("frequencies");
    if (!frequencies) rayleigh.fail_missing("frequencies");
    const toml::array* pair = frequencies->as_array();
    for (std::size_t i = 0; pair && i < pair->size(); ++i) {
        if (number_of((*pair)[i])) rayleigh.finite_number((*pair)[i], "frequencies[" + std::to_string(i + 1) + "]");
    }
    const auto first = pair && pair->size() == 2 ? number_of((*pair)[0]) : std::nullopt;
    const auto second = pair && pair->size() == 2 ? number_of((*pair)[1]) : std::nullopt;
    if (!first || !second || !(*first > 0) || !(*second > *first)) {
        rayleigh.fail(*frequencies, "frequencies", "is not two increasing positive frequencies [f1, f2] in Hz");
    }
    damping.first_frequency_hz = *first;
    damping.second_frequency_hz = *second;
    return damping;
}

// [equivalent_linear] strain_ratio = 0.65, tolerance = 1.0, iterations = 20
EquivalentLinearSettings read_equivalent_linear(const TableFields& fields) {
    fields.reject_unknown({"strain_ratio", "tolerance", "iterations"});
    EquivalentLinearSettings settings;
    settings.strain_ratio = fields.optional_positive("strain_ratio");
    if (settings.strain_ratio && *settings.strain_ratio > 1) {
        fields.fail(*fields.find("strain_ratio"), "strain_ratio", "is above 1");
    }
    settings.tolerance_percent = fields.optional_positive("tolerance");
    if (const toml::node* node = fields.find("iterations")) {
        const std::optional<std::int64_t> count = integer_of(*node);
        if (!node->is_integer() || !count || *count < 1 || *count > max_equivalent_linear_iterations) {
            fields.fail(*node, "iterations",
                        "is not a whole number from 1 to " + std::to_string(max_equivalent_linear_iterations));
        }
        settings.iterations = static_cast<int>(*count);
    }
    return settings;
}

const toml::table& table_at(const TableFields& fields, const char* key);

// [output] depths = [0, 5, 12.5]: where results are written at depth, each
// in the column (checked once its depth is known).
struct OutputDepths {
    std::vector<double> depths_m;
    std::vector<const toml::node*> nodes;
};

OutputDepths read_output(const TableFields& fields) {
    fields.reject_unknown({"depths"});
    OutputDepths output;
    const toml::node* depths = fields.find("depths");
    if (!depths) return output;
    const toml::array* array = depths->as_array();
    if (!array) fields.fail(*depths, "depths", "is not a list of depths in m");
    if (array->size() > max_output_depths) {
        fields.fail(*depths, "depths", "holds " + std::to_string(array->size()) + " depths, more than " +
                                           std::to_string(max_output_depths) +
                                           " (each holds and writes the whole motion three times): fewer depths");
    }
    for (std::size_t i = 0; i < array->size(); ++i) {
        const std::string key = "depths[" + std::to_string(i) + "]";
        const double depth_m = fields.finite_number((*array)[i], key);
        if (!(depth_m >= 0)) fields.fail((*array)[i], key, "is not a depth (m, 0 at the surface)");
        if (std::find(output.depths_m.begin(), output.depths_m.end(), depth_m) != output.depths_m.end()) {
            fields.fail((*array)[i], key, "is given twice");
        }
        output.depths_m.push_back(depth_m);
        output.nodes.push_back(&(*array)[i]);
    }
    return output;
}

const toml::table& table_at(const TableFields& fields, const char* key) {
    const toml::node* node = fields.find(key);
    if (!node->is_table()) fields.fail(*node, key, "is not a table");
    return *node->as_table();
}

Profile read_profile(const toml::table& root, const std::string& source, const std::string& directory,
                     const ImplausibleValues& implausible) {
    const TableFields top{root, source, "profile"};
    top.reject_unknown({"title", "water_table", "layer", "bedrock", "discretization", "damping", "equivalent_linear",
                        "variation", "output", "library", "input", "rvt"});
    Profile profile;
    profile.source = source;
    profile.title = top.optional_text("title").value_or("");
    profile.water_table_m = top.optional_non_negative("water_table");
    if (const auto library = top.optional_text("library")) {
        if (library->empty()) top.fail(*top.find("library"), "library", "is an empty name");
        profile.library = is_library_name(*library) ? *library : library_path_from(*library, directory);
    }
    if (top.find("discretization")) {
        profile.discretization = read_discretization({table_at(top, "discretization"), source, "discretization"});
    }
    if (top.find("damping")) {
        // [damping] high_frequency = 1.0: percent at max_frequency
        const TableFields damping{table_at(top, "damping"), source, "damping"};
        damping.reject_unknown({"rayleigh", "high_frequency", "complex_modulus"});
        profile.rayleigh = read_rayleigh(damping);
        if (const auto percent = damping.optional_non_negative("high_frequency")) {
            profile.high_frequency_damping_percent = *percent;
        }
        if (const auto name = damping.optional_text("complex_modulus")) {
            const std::optional<ComplexModulusForm> form = complex_modulus_form_named(*name);
            if (!form) {
                damping.fail(*damping.find("complex_modulus"), "complex_modulus",
                             std::string("is not a complex-modulus form: ") + complex_modulus_form_choices());
            }
            profile.complex_modulus = *form;
        }
    }
    if (top.find("equivalent_linear")) {
        profile.equivalent_linear =
            read_equivalent_linear({table_at(top, "equivalent_linear"), source, "equivalent_linear"});
    }
    if (top.find("variation")) profile.variation = read_variation_table({table_at(top, "variation"), source, "variation"});
    OutputDepths output;
    const TableFields output_fields{top.find("output") ? table_at(top, "output") : root, source, "output"};
    if (top.find("output")) output = read_output(output_fields);
    // [input] depth = 12.0: where the motion is given, a downhole sensor's
    // depth (checked against the column once its depth is known).
    const TableFields input_fields{top.find("input") ? table_at(top, "input") : root, source, "input"};
    if (top.find("input")) {
        input_fields.reject_unknown({"depth"});
        profile.motion_depth_m = input_fields.optional_non_negative("depth");
    }
    if (top.find("rvt")) {
        // An RVT run gives peaks from spectra (its input may be at [input]
        // depth): no histories at output depths, no time series for a study
        // to run.
        const TableFields rvt{table_at(top, "rvt"), source, "rvt"};
        for (const char* table : {"variation", "output"}) {
            if (const toml::node* node = top.find(table)) {
                throw InputError(located_message(
                    source, static_cast<int>(node->source().begin.line),
                    std::string("[") + table + "] is for a motion's history; with [rvt] the profile's runs are RVT "
                    "runs, peaks from spectra: leave one of the two out"));
            }
        }
        profile.rvt = read_rvt_table(rvt, directory);
    }
    if (!top.find("bedrock")) top.fail_missing("[bedrock]");
    std::vector<std::string> bedrock_warnings;
    profile.bedrock = read_bedrock({table_at(top, "bedrock"), source, "bedrock"}, implausible, bedrock_warnings);

    const toml::node* layers = top.find("layer");
    if (!layers) top.fail_missing("[[layer]]");
    const toml::array* array = layers->as_array();
    if (!array || array->empty() || !array->is_array_of_tables()) {
        top.fail(*layers, "layer", "is not a list of [[layer]] tables");
    }
    double sublayers = 0;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::table& table = *(*array)[i].as_table();
        const int index = static_cast<int>(i) + 1;
        const TableFields named{table, source, layer_place(index, "")};
        const std::string name = named.optional_text("name").value_or("");
        const TableFields fields{table, source, layer_place(index, name)};
        ProfileLayer layer = read_layer(fields, profile, directory, implausible, profile.warnings);
        layer.name = name;
        if (!std::isfinite(gmax_kpa(layer))) fields.fail(*table.get("vs"), "vs", "gives a Gmax beyond any number");
        sublayers += sublayer_count(layer, profile.discretization);
        if (sublayers > static_cast<double>(max_sublayers)) {
            fields.fail(*table.get("thickness"), "thickness",
                        "makes more than " + std::to_string(max_sublayers) + " sublayers in the profile (at most " +
                            "wavelength_fraction * vs / max_frequency thick each)");
        }
        profile.layers.push_back(std::move(layer));
    }
    double column_depth_m = 0;
    for (const ProfileLayer& layer : profile.layers) column_depth_m += layer.thickness_m;
    for (std::size_t i = 0; i < output.depths_m.size(); ++i) {
        if (output.depths_m[i] > column_depth_m) {
            char text[120];
            std::snprintf(text, sizeof text, "is below the base of the column (%.6g m deep)", column_depth_m);
            output_fields.fail(*output.nodes[i], "depths[" + std::to_string(i) + "]", text);
        }
    }
    profile.output_depths_m = output.depths_m;
    if (profile.motion_depth_m && *profile.motion_depth_m > column_depth_m) {
        char text[120];
        std::snprintf(text, sizeof text, "is below the base of the column (%.6g m deep)", column_depth_m);
        input_fields.fail(*input_fields.find("depth"), "depth", text);
    }
    if (profile.motion_depth_m && *profile.motion_depth_m == 0) profile.motion_depth_m = 0.0;  // -0 is the surface
    // The bedrock's after the layers', as the file reads top down.
    profile.warnings.insert(profile.warnings.end(), bedrock_warnings.begin(), bedrock_warnings.end());
    for (std::string& warning : plausibility_warnings(root, profile)) profile.warnings.push_back(std::move(warning));
    for (std::string& warning : strength_warnings(profile)) profile.warnings.push_back(std::move(warning));
    return profile;
}

}  // namespace

Profile read_profile_text(const std::string& text, const std::string& source, const std::string& directory,
                          const ImplausibleValues& implausible) {
    require_utf8(source, text);
    check_toml_bounds(source, text);
    toml::table root;
    try {
        root = toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        // The parser's description may quote a line end or other bytes of
        // the file; the message stays one line of text.
        std::string what = printable(error.description());
        if (what.find("escape sequence") != std::string::npos) {
            what += " (a Windows path in double quotes? Backslashes there are escapes: write it in single quotes, "
                    "'C:\\data\\clay.csv', or with /)";
        }
        throw InputError(located_message(source, static_cast<int>(error.source().begin.line), what));
    }
    return read_profile(root, source, directory, implausible);
}

Profile read_profile_file(const std::string& path, const ImplausibleValues& implausible) {
    // As many layers as a profile may have sublayers (100000) take about 10 MB.
    constexpr std::size_t max_profile_file_bytes = std::size_t{16} << 20;
    const std::string text = read_whole_file(path, "profile file", max_profile_file_bytes);
    Profile profile =
        read_profile_text(text, path, std::filesystem::u8path(path).parent_path().u8string(), implausible);
    profile.sha256 = sha256_hex(text);  // of the very bytes read
    return profile;
}

std::string builtin_profile_text() {
    return R"(title = "Example: sand and clay over gravel and rock"

[[layer]]
name = "sand"
thickness = 8.0
unit_weight = 18.5
vs = 180.0
curves = "example"

[[layer]]
name = "clay"
thickness = 12.0
unit_weight = 17.5
vs = 240.0
curves = "example"

[[layer]]
name = "dense gravel"
thickness = 10.0
unit_weight = 20.5
vs = 450.0
curves = { model = "linear", damping = 1.0 }

[bedrock]
vs = 900.0
unit_weight = 22.0
damping = 1.0

[discretization]
max_frequency = 25.0
wavelength_fraction = 0.25
)";
}

Profile builtin_profile() { return read_profile_text(builtin_profile_text(), "built-in example", ""); }

}  // namespace dampmatch_site
