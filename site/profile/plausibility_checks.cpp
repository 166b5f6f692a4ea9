#include "profile/plausibility_checks.hpp"


#include "common/number_text.hpp"
#include "profile/sublayers.hpp"
#include "profile/toml_fields.hpp"
#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_site {
namespace {

constexpr double lightest_kn_m3 = 10, heaviest_kn_m3 = 30;
constexpr double thickest_layer_m = 1000;
constexpr double highest_damping_percent = 15;
constexpr double lowest_k0 = 0.2, highest_k0 = 3;
// Fewer sublayers than this in the whole column, and fewer than two a layer,
// make a column whose strains change with depth in a few coarse steps.
constexpr double fewest_sublayers = 10;

std::string layer_place(std::size_t index, const std::string& name) {
    std::string place = "layer " + std::to_string(index + 1);
    if (!name.empty()) place += " (" + printable(name) + ")";
    return place;
}

struct Warnings {
    const std::string& source;
    std::vector<std::string> made;

    // "FILE:LINE: warning: PLACE: KEY VALUE WHAT", at the key's line.
    void add(const toml::table& table, const std::string& place, const char* key, const std::string& what) {
        const toml::node* node = table.get(key);
        const toml::source_region& where = node ? node->source() : table.source();
        const std::string value = node ? " " + value_text(*node) : "";
        made.push_back(located_message(source, static_cast<int>(where.begin.line),
                                       "warning: " + place + ": " + key + value + " " + what));
    }
};

void check_unit_weight(Warnings& warnings, const toml::table& table, const std::string& place, double kn_m3) {
    if (kn_m3 >= lightest_kn_m3 && kn_m3 <= heaviest_kn_m3) return;
    std::string what = "kN/m3 is outside " + number_text(lightest_kn_m3) + " to " + number_text(heaviest_kn_m3) +
                       " kN/m3, the range of soils and rocks";
    // 1000 to 3100 kg/m3 are 9.8 to 30.4 kN/m3: a density, not a unit weight.
    if (kn_m3 >= 1000 && kn_m3 <= 3100) {
        what += " (given in kg/m3? " + number_text(kn_m3) + " kg/m3 is " + number_text(kn_m3 * gravity_m_s2 / 1000, 3) +
                " kN/m3)";
    }
    warnings.add(table, place, "unit_weight", what);
}

void check_damping(Warnings& warnings, const toml::table& table, const std::string& place, const char* key,
                   double percent) {
    if (percent <= highest_damping_percent) return;
    warnings.add(table, place, key,
                 "% is above " + number_text(highest_damping_percent) +
                     " %, more than soils and rocks dissipate");
}

const toml::table* table_of(const toml::node* node) { return node ? node->as_table() : nullptr; }

}  // namespace

double fundamental_frequency_hz(const Profile& profile) {
    // V / 4H with V the travel-time average, H / (sum of h / vs): 1 / (4 x travel time).
    double travel_time_s = 0;
    for (const ProfileLayer& layer : profile.layers) travel_time_s += layer.thickness_m / layer.vs_m_s;
    return 1.0 / (4.0 * travel_time_s);
}

std::vector<std::string> plausibility_warnings(const toml::table& root, const Profile& profile) {
    Warnings warnings{profile.source, {}};
    const toml::array* layer_tables = root.get("layer") ? root.get("layer")->as_array() : nullptr;
    double sublayers = 0;
    for (std::size_t i = 0; layer_tables && i < profile.layers.size() && i < layer_tables->size(); ++i) {
        const ProfileLayer& layer = profile.layers[i];
        const toml::table& table = *(*layer_tables)[i].as_table();
        const std::string place = layer_place(i, layer.name);
        check_unit_weight(warnings, table, place, layer.unit_weight_kn_m3);
        if (layer.thickness_m > thickest_layer_m) {
            warnings.add(table, place, "thickness",
                         "m is more than " + number_text(thickest_layer_m / 1000) +
                             " km: a one-dimensional column that deep is no soil deposit (given in another unit?)");
        }
        if (layer.k0 < lowest_k0 || layer.k0 > highest_k0) {
            warnings.add(table, place, "k0",
                         "is outside " + number_text(lowest_k0) + " to " + number_text(highest_k0) +
                             ", the range of at-rest earth pressure coefficients");
        }
        sublayers += sublayer_count(layer, profile.discretization);
    }

    const toml::table* bedrock = table_of(root.get("bedrock"));
    if (bedrock && !profile.layers.empty()) {
        const ProfileLayer& above = profile.layers.back();
        if (profile.bedrock.vs_m_s < above.vs_m_s) {
            warnings.add(*bedrock, "bedrock", "vs",
                         "m/s is slower than the soil above it (" + layer_place(profile.layers.size() - 1, above.name) +
                             ": vs " + number_text(above.vs_m_s) +
                             " m/s): the base is meant to be the rock under the soil (layers swapped?)");
        }
        check_unit_weight(warnings, *bedrock, "bedrock", profile.bedrock.unit_weight_kn_m3);
        check_damping(warnings, *bedrock, "bedrock", "damping", profile.bedrock.damping_percent);
    }
    if (const toml::table* damping = table_of(root.get("damping"))) {
        const toml::table* rayleigh = table_of(damping->get("rayleigh"));
        if (profile.rayleigh && rayleigh) {
            check_damping(warnings, *rayleigh, "damping: rayleigh", "damping", profile.rayleigh->damping_percent);
        }
        check_damping(warnings, *damping, "damping", "high_frequency", profile.high_frequency_damping_percent);
    }

    if (!profile.layers.empty()) {
        const toml::table* discretization = table_of(root.get("discretization"));
        const toml::table& place = discretization ? *discretization : root;
        const char* key = discretization && discretization->get("max_frequency") ? "max_frequency" : nullptr;
        const double frequency_hz = profile.discretization.max_frequency_hz;
        const double fundamental_hz = fundamental_frequency_hz(profile);
        std::vector<std::string> findings;
        if (frequency_hz < 3 * fundamental_hz) {
            findings.push_back("is below three times the site's fundamental frequency (" +
                               number_text(fundamental_hz, 3) + " Hz, Vs / 4H): the analysis leaves out most of " +
                               "the site's own response");
        }
        const double layers = static_cast<double>(profile.layers.size());
        if (sublayers < fewest_sublayers && sublayers < 2 * layers) {
            findings.push_back("leaves the column " + number_text(sublayers) + " sublayers for " + number_text(layers) +
                               " layers: its strains and accelerations change with depth in a few coarse steps " +
                               "(raise max_frequency or lower wavelength_fraction)");
        }
        for (const std::string& finding : findings) {
            if (key) {
                warnings.add(place, "discretization", key, "Hz " + finding);
            } else {
                warnings.add(place, "discretization", "max_frequency",
                             number_text(frequency_hz) + " Hz (the default) " + finding);
            }
        }
    }
    return warnings.made;
}

}  // namespace dampmatch_site
