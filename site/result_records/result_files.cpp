#include "result_records/result_files.hpp"

#include "result_records/record_comparison_json.hpp"
#include "result_records/run_record_json.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <variant>

#include "common/number_text.hpp"

namespace dampmatch_site {
namespace {

// A column that only some methods fill: present when any sublayer has it.
struct OptionalColumn {
    const char* name;
    std::optional<double> SublayerResult::*field;
};

const OptionalColumn optional_columns[] = {
    {"effective_strain_percent", &SublayerResult::effective_strain_percent},
    {"g_gmax", &SublayerResult::g_gmax},
    {"damping_percent", &SublayerResult::damping_percent},
    {"mean_stress_kpa", &SublayerResult::mean_stress_kpa},
    {"reference_strain_percent", &SublayerResult::reference_strain_percent},
    {"vertical_stress_kpa", &SublayerResult::vertical_stress_kpa},
    {"implied_strength_kpa", &SublayerResult::implied_strength_kpa},
    {"implied_strength_ratio", &SublayerResult::implied_strength_ratio},
    {"strength_kpa", &SublayerResult::strength_kpa},
    {"mean_effective_stress_kpa", &SublayerResult::mean_effective_stress_kpa},
    {"max_stress_ratio", &SublayerResult::max_stress_ratio},
    {"compatible_vs_m_s", &SublayerResult::compatible_vs_m_s},
};

}  // namespace

const char* motion_type_name(MotionType type) { return type == MotionType::outcrop ? "outcrop" : "within"; }

const char* surface_csv_header() {
    return "time_s,input_accel_g,surface_accel_g,surface_velocity_m_s,surface_displacement_m\n";
}

void append_surface_row(const SiteResults& results, std::size_t k, std::string& text) {
    const SurfaceHistories& s = results.surface;
    append_csv_row(text, {sample_time_s(s, k), (*s.input_accel_g)[k], s.surface_accel_g[k], s.surface_velocity_m_s[k],
                    s.surface_displacement_m[k]});
}

std::string surface_csv(const SiteResults& results) {
    std::string text = surface_csv_header();
    for (std::size_t k = 0; k < results.surface.surface_accel_g.size(); ++k) append_surface_row(results, k, text);
    return text;
}

std::string spectra_csv(const SiteResults& results) {
    const ResponseSpectra& s = results.spectra;
    std::string text = "period_s,input_psa_g,surface_psa_g,ratio\n";
    for (std::size_t i = 0; i < s.period_s.size(); ++i) {
        append_csv_row(text, {s.period_s[i], s.input_psa_g[i], s.surface_psa_g[i], s.ratio[i]});
    }
    return text;
}

std::string profile_csv(const SiteResults& results) {
    std::vector<const OptionalColumn*> present;
    for (const OptionalColumn& column : optional_columns) {
        for (const SublayerResult& sublayer : results.sublayers) {
            if ((sublayer.*column.field).has_value()) {
                present.push_back(&column);
                break;
            }
        }
    }
    std::string text = "layer,depth_m,thickness_m,vs_m_s,max_strain_percent,max_stress_kpa,pga_g,max_displacement_m";
    for (const OptionalColumn* column : present) text += std::string(",") + column->name;
    text += '\n';
    for (const SublayerResult& s : results.sublayers) {
        text += std::to_string(s.layer_index + 1) + ",";
        append_csv_row(text, {s.depth_m, s.thickness_m, s.vs_m_s, s.max_strain_percent, s.max_stress_kpa, s.pga_g,
                        s.max_displacement_m});
        for (const OptionalColumn* column : present) {
            text.pop_back();
            const std::optional<double>& value = s.*column->field;
            text += "," + (value ? number_text(*value) : std::string()) + "\n";
        }
    }
    // The top of the half-space: its depth, Vs and PGA, the columns of a
    // sublayer's soil left empty (no displacement relative to itself).
    const BaseResult& base = results.base;
    text += "bedrock," + number_text(base.depth_m) + ",," + number_text(base.vs_m_s) + ",,," + number_text(base.pga_g) + ",0";
    text += std::string(present.size(), ',') + "\n";
    return text;
}

std::string amplification_csv(const SiteResults& results) {
    const Amplification& a = results.amplification;
    const bool theory = !a.theory.empty();
    std::string text = theory ? "frequency_hz,ratio,theory\n" : "frequency_hz,ratio\n";
    for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
        if (theory) {
            append_csv_row(text, {a.frequency_hz[i], a.ratio[i], a.theory[i]});
        } else {
            append_csv_row(text, {a.frequency_hz[i], a.ratio[i]});
        }
    }
    return text;
}

std::string depth_file_stem(double depth_m) { return number_text(depth_m == 0 ? 0.0 : depth_m) + "m"; }

std::string depth_histories_csv(const SiteResults& results, const DepthResult& d) {
    const bool outcrop = !d.outcrop_accel_g.empty();
    std::string text = "time_s,accel_g,velocity_m_s,displacement_m,strain_percent,stress_kpa";
    text += outcrop ? ",outcrop_accel_g\n" : "\n";
    const std::size_t samples = results.surface.surface_accel_g.size();
    for (std::size_t k = 0; k < d.accel_g.size() && k < samples; ++k) {
        const double time_s = sample_time_s(results.surface, k);
        if (outcrop) {
            append_csv_row(text, {time_s, d.accel_g[k], d.velocity_m_s[k], d.displacement_m[k], d.strain_percent[k],
                            d.stress_kpa[k], d.outcrop_accel_g[k]});
        } else {
            append_csv_row(text, {time_s, d.accel_g[k], d.velocity_m_s[k], d.displacement_m[k], d.strain_percent[k],
                            d.stress_kpa[k]});
        }
    }
    return text;
}

std::string base_motion_csv(const SiteResults& results) {
    std::string text = "time (s),acceleration (g)\n";
    for (std::size_t k = 0; k < results.base_motion_g.size(); ++k) {
        append_csv_row(text, {sample_time_s(results.surface, k), results.base_motion_g[k]});
    }
    return text;
}

std::string depth_spectra_csv(const SiteResults& results, const DepthResult& d) {
    const bool outcrop = !d.outcrop_psa_g.empty();
    std::string text = outcrop ? "period_s,within_psa_g,outcrop_psa_g\n" : "period_s,within_psa_g\n";
    const std::vector<double>& period_s = results.spectra.period_s;
    for (std::size_t i = 0; i < d.within_psa_g.size() && i < period_s.size(); ++i) {
        if (outcrop) {
            append_csv_row(text, {period_s[i], d.within_psa_g[i], d.outcrop_psa_g[i]});
        } else {
            append_csv_row(text, {period_s[i], d.within_psa_g[i]});
        }
    }
    return text;
}

std::string depth_loops_csv(const DepthResult& d) {
    std::string text = "strain_percent,stress_kpa\n";
    for (std::size_t i = 0; i < d.path.strain_percent.size(); ++i) {
        append_csv_row(text, {d.path.strain_percent[i], d.path.stress_kpa[i]});
    }
    return text;
}

std::string transfer_csv(const SiteResults& results) {
    const TransferResult& t = results.transfer;
    const bool compatible = !t.strain_compatible.empty();
    std::string text = compatible ? "frequency_hz,linear_theory,strain_compatible,fourier_ratio\n"
                                  : "frequency_hz,linear_theory,fourier_ratio\n";
    for (std::size_t i = 0; i < t.frequency_hz.size(); ++i) {
        if (compatible) {
            append_csv_row(text, {t.frequency_hz[i], t.linear_theory[i], t.strain_compatible[i], t.fourier_ratio[i]});
        } else {
            append_csv_row(text, {t.frequency_hz[i], t.linear_theory[i], t.fourier_ratio[i]});
        }
    }
    return text;
}

void add_run_record(nlohmann::ordered_json& summary, const RunRecord& record) {
    summary["program"] = {{"name", "dampmatch"}, {"version", record.program_version}};
    nlohmann::ordered_json options = nlohmann::ordered_json::object();
    for (const auto& [name, value] : record.options) {
        std::visit([&options, &name = name](const auto& v) { options[name] = v; }, value);
    }
    summary["options"] = options;
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const InputFile& file : record.files) {
        files.push_back({{"role", file.role}, {"path", file.path}, {"sha256", file.sha256}});
    }
    summary["files"] = files;
}

namespace {

nlohmann::ordered_json motion_measures_json(const MotionMeasures& m) {
    nlohmann::ordered_json entry = {{"pga_g", m.pga_g}};
    if (m.pgv_m_s) entry["pgv_m_s"] = *m.pgv_m_s;
    if (m.pgd_m) entry["pgd_m"] = *m.pgd_m;
    entry["arias_intensity_m_s"] = m.arias_intensity_m_s;
    entry["d5_s"] = m.d5_s;
    entry["d95_s"] = m.d95_s;
    entry["significant_duration_s"] = m.significant_duration_s;
    return entry;
}

nlohmann::ordered_json site_measures_json(const SiteMeasures& site) {
    nlohmann::ordered_json entry = {{"column_depth_m", site.column_depth_m}, {"vs30_m_s", site.vs30_m_s}};
    if (site.vs30_bedrock_m > 0) {
        entry["vs30_bedrock_m"] = site.vs30_bedrock_m;
        entry["vs30_note"] = vs30_note(site);
    }
    entry["average_vs_m_s"] = site.average_vs_m_s;
    entry["quarter_wavelength_frequency_hz"] = site.quarter_wavelength_frequency_hz;
    entry["fundamental_frequency_hz"] = site.fundamental_frequency_hz;
    entry["fundamental_amplification"] = site.fundamental_amplification;
    return entry;
}

}  // namespace

std::string vs30_note(const SiteMeasures& site) {
    if (!(site.vs30_bedrock_m > 0)) return {};
    return "the profile is " + number_text(site.column_depth_m, 4) + " m deep: the bedrock's Vs fills the last " +
           number_text(site.vs30_bedrock_m, 4) + " m of the 30";
}

namespace {

nlohmann::ordered_json parameters_json(const std::vector<std::pair<std::string, double>>& parameters) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [name, value] : parameters) json[name] = value;
    return json;
}

nlohmann::ordered_json model_fit_json(const ModelFit& fit) {
    return {{"model", fit.model},
            {"top_m", fit.top_m},
            {"bottom_m", fit.bottom_m},
            {"backbone", parameters_json(fit.backbone)},
            {"reduction", parameters_json(fit.reduction)},
            {"small_strain_damping_percent", fit.small_strain_damping_percent},
            {"worst_modulus_misfit", fit.worst_modulus_misfit},
            {"worst_modulus_row", fit.worst_modulus_row},
            {"worst_damping_misfit_percent", fit.worst_damping_misfit_percent},
            {"worst_damping_row", fit.worst_damping_row},
            {"follows_modulus", fit.follows_modulus},
            {"follows_damping", fit.follows_damping}};
}

}  // namespace

std::string summary_json(const SiteResults& results) {
    const RunStatistics& statistics = results.statistics;
    nlohmann::ordered_json summary;
    summary["method"] = results.method;
    summary["inputs"] = {
        {"profile", results.profile_source},
        {"profile_title", results.profile_title},
        {"motion", results.motion_name},
        {"motion_scale", results.motion_scale},
        {"motion_type", motion_type_name(results.motion_type)},
        {"library", results.library_path},
        {"sublayers", statistics.sublayers},
        {"steps", statistics.steps},
        {"dt_s", statistics.dt_s},
    };
    if (results.motion_depth_m) summary["inputs"]["motion_depth_m"] = *results.motion_depth_m;
    if (const std::optional<NonlinearBase>& base = results.nonlinear_base) {
        nlohmann::ordered_json entry = {{"depth_m", base->depth_m}, {"rigid", base->rigid}};
        if (!base->taken_down_by.empty()) {
            entry["motion_taken_down_by"] = base->taken_down_by;
            entry["taken_down_iterations"] = base->taken_down_iterations;
            entry["taken_down_converged"] = base->taken_down_converged;
        }
        entry["note"] = base->note;
        summary["inputs"]["nonlinear_column_base"] = entry;
    }
    add_run_record(summary, results.record);
    summary["input_pga_g"] = results.input_pga_g;
    summary["surface_pga_g"] = results.surface_pga_g;
    summary["pga_amplification"] = results.input_pga_g > 0 ? results.surface_pga_g / results.input_pga_g : 0.0;
    summary["largest_strain_percent"] = results.largest_strain_percent;
    summary["largest_strain_depth_m"] = results.largest_strain_depth_m;
    summary["input_motion"] = motion_measures_json(results.input_motion);
    summary["surface_motion"] = motion_measures_json(results.surface_motion);
    summary["site"] = site_measures_json(results.site);
    if (results.method == "nonlinear") {
        summary["newton_iterations"] = {
            {"total", statistics.newton_iterations},
            {"mean_per_step", statistics.mean_iterations_per_step},
            {"max_per_step", statistics.max_iterations_per_step},
        };
        summary["split_steps"] = statistics.split_steps;
    }
    if (results.method == "equivalent-linear" || results.method == "frequency-dependent") {
        nlohmann::ordered_json sublayers = nlohmann::ordered_json::array();
        for (const SublayerResult& s : results.sublayers) {
            sublayers.push_back({{"depth_m", s.depth_m},
                                 {"effective_strain_percent", s.effective_strain_percent.value_or(0.0)},
                                 {"g_gmax", s.g_gmax.value_or(0.0)},
                                 {"damping_percent", s.damping_percent.value_or(0.0)}});
        }
        summary["equivalent_linear"] = {
            {"iterations", statistics.equivalent_linear_iterations},
            {"converged", statistics.equivalent_linear_converged},
            {"largest_change_percent", statistics.largest_change_percent},
            {"largest_strain_change_percent", statistics.largest_strain_change_percent},
            {"estimated_strain_error_percent", statistics.estimated_strain_error_percent},
            {"tolerance_percent", statistics.equivalent_linear_tolerance_percent},
            {"effective_strain_ratio", statistics.effective_strain_ratio},
            {"sublayers", sublayers},
        };
    }
    summary["run_time_s"] = statistics.run_time_s;
    nlohmann::ordered_json layers = nlohmann::ordered_json::array();
    for (const LayerResult& layer : results.layers) {
        nlohmann::ordered_json entry = {{"name", layer.name},
                                        {"top_m", layer.top_m},
                                        {"bottom_m", layer.bottom_m},
                                        {"curves", layer.curves}};
        if (layer.mean_stress_kpa) entry["mean_stress_kpa"] = *layer.mean_stress_kpa;
        if (layer.vertical_stress_kpa) entry["vertical_stress_kpa"] = *layer.vertical_stress_kpa;
        if (layer.implied_strength_kpa) entry["implied_strength_kpa"] = *layer.implied_strength_kpa;
        if (layer.implied_strength_ratio) entry["implied_strength_ratio"] = *layer.implied_strength_ratio;
        if (layer.strength_kpa) entry["strength_kpa"] = *layer.strength_kpa;
        entry["max_strain_percent"] = layer.max_strain_percent;
        entry["max_stress_kpa"] = layer.max_stress_kpa;
        entry["pga_g"] = layer.pga_g;
        if (layer.max_stress_ratio) entry["max_stress_ratio"] = *layer.max_stress_ratio;
        if (!layer.model_fits.empty()) {
            nlohmann::ordered_json fits = nlohmann::ordered_json::array();
            for (const ModelFit& fit : layer.model_fits) fits.push_back(model_fit_json(fit));
            entry["model_fit"] = fits;
        }
        layers.push_back(entry);
    }
    summary["layers"] = layers;
    summary["base"] = {{"depth_m", results.base.depth_m}, {"vs_m_s", results.base.vs_m_s}, {"pga_g", results.base.pga_g}};
    if (results.record_comparison) summary["record_comparison"] = record_comparison_json(*results.record_comparison);
    summary["warnings"] = results.warnings;
    return summary.dump(2) + "\n";
}

}  // namespace dampmatch_site
