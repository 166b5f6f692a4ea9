#include "rvt/rvt_result_set.hpp"

#include <cstddef>
#include <initializer_list>
#include <cstdio>
#include <variant>

#include <nlohmann/json.hpp>

#include "rvt/rvt_plots.hpp"

namespace dampmatch_site {
namespace {

void append_row(std::string& text, std::initializer_list<double> values) {
    char number[32];
    bool first = true;
    for (double value : values) {
        std::snprintf(number, sizeof number, "%s%.8g", first ? "" : ",", value);
        text += number;
        first = false;
    }
    text += '\n';
}

std::string spectra_csv(const RvtSiteResults& r) {
    std::string text = "period_s,input_psa_g,surface_psa_g,ratio,surface_peak_factor,surface_rms_duration_s\n";
    for (std::size_t p = 0; p < r.period_s.size(); ++p)
        append_row(text, {r.period_s[p], r.input_psa_g[p], r.surface_psa_g[p], r.surface_psa_g[p] / r.input_psa_g[p],
                          r.surface_peak_factor[p], r.surface_rms_duration_s[p]});
    return text;
}

std::string fas_csv(const RvtSiteResults& r) {
    std::string text = "frequency_hz,input_fas_g_s,surface_fas_g_s,amplification\n";
    for (std::size_t i = 0; i < r.input.frequency_hz.size(); ++i)
        append_row(text, {r.input.frequency_hz[i], r.input.fas_g_s[i], r.surface_fas_g_s[i], r.amplification[i]});
    return text;
}

std::string profile_csv(const RvtSiteResults& r) {
    const bool eql = r.method == "equivalent-linear";
    std::string text = eql ? "depth_m,max_strain_percent,max_stress_kpa,effective_strain_percent,g_gmax,damping_percent\n"
                           : "depth_m,max_strain_percent,max_stress_kpa\n";
    for (const RvtSublayerResult& s : r.sublayers) {
        if (eql) append_row(text, {s.depth_m, s.max_strain_percent, s.max_stress_kpa, s.effective_strain_percent,
                                   s.g_gmax, s.damping_percent});
        else append_row(text, {s.depth_m, s.max_strain_percent, s.max_stress_kpa});
    }
    return text;
}

std::string target_fit_csv(const TargetFit& fit) {
    std::string text = "period_s,target_psa_g,fas_psa_g,ratio\n";
    for (std::size_t p = 0; p < fit.period_s.size(); ++p)
        append_row(text, {fit.period_s[p], fit.target_psa_g[p], fit.psa_g[p], fit.psa_g[p] / fit.target_psa_g[p]});
    return text;
}

std::string summary_json(const RvtSiteResults& r, const RvtRunDescription& run) {
    nlohmann::ordered_json summary;
    summary["method"] = r.method;
    summary["input"] = "random vibration theory";
    summary["profile"] = {{"title", run.profile_title}, {"source", run.profile_source}};
    summary["motion"] = {{"name", r.input.name},
                         {"type", run.motion_type == MotionType::within ? "within" : "outcrop"},
                         {"duration_s", r.input.duration_s}};
    if (r.motion_depth_m) summary["motion"]["depth_m"] = *r.motion_depth_m;
    summary["peak_factor"] = {{"method", peak_factor_method_name(r.peak_factor)},
                              {"oscillator_rms_duration", duration_model_form(r.oscillator.model)},
                              {"ground_motion_duration_s", r.input.duration_s}};
    if (r.oscillator.model != DurationModel::boore_joyner_1984) {
        summary["peak_factor"]["duration_model"] = duration_model_name(r.oscillator.model);
        if (is_boore_thompson(r.oscillator.model)) summary["peak_factor"]["duration_region"] = crust_region_name(r.oscillator.region);
        if (is_boore_thompson(r.oscillator.model))
            summary["peak_factor"]["duration_coefficients"] = std::vector<double>(r.oscillator.c.begin(), r.oscillator.c.end());
    }
    if (r.site_duration) {
        nlohmann::ordered_json modes = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < r.site_modes.frequency_hz.size(); ++i)
            modes.push_back({{"frequency_hz", r.site_modes.frequency_hz[i]}, {"amplification", r.site_modes.amplitude[i]}});
        summary["peak_factor"]["site_duration"] = {
            {"form", "Wang and Rathje (2018): the surface oscillators' rms duration plus sum over the column's first "
                     "three modes of c exp(-T / m) exp(-ln(fn / f_mode)^2 / (2 s^2))"},
            {"modes", modes}};
    }
    if (r.input.target_fit) {
        const TargetFit& fit = *r.input.target_fit;
        summary["target_spectrum"] = {{"iterations", fit.iterations},
                                      {"largest_misfit_percent", fit.largest_misfit_percent},
                                      {"worst_period_s", fit.worst_period_s}};
    }
    summary["input_pga_g"] = r.input_pga_g;
    summary["surface_pga_g"] = r.surface_pga_g;
    summary["pga_amplification"] = r.input_pga_g > 0 ? r.surface_pga_g / r.input_pga_g : 0.0;
    const RvtSublayerResult* largest = nullptr;
    for (const RvtSublayerResult& s : r.sublayers)
        if (!largest || s.max_strain_percent > largest->max_strain_percent) largest = &s;
    summary["largest_strain_percent"] = largest ? largest->max_strain_percent : 0.0;
    summary["largest_strain_depth_m"] = largest ? largest->depth_m : 0.0;
    if (r.method == "equivalent-linear") {
        summary["equivalent_linear"] = {{"iterations", r.iterations},
                                        {"converged", r.converged},
                                        {"strain_ratio", r.strain_ratio},
                                        {"largest_strain_change_percent", r.largest_strain_change_percent},
                                        {"estimated_strain_error_percent", r.estimated_strain_error_percent}};
    }
    summary["warnings"] = r.warnings;
    summary["program"] = {{"name", "dampmatch"}, {"version", run.record.program_version}};
    nlohmann::ordered_json options = nlohmann::ordered_json::object();
    for (const auto& [name, value] : run.record.options)
        std::visit([&options, &name = name](const auto& v) { options[name] = v; }, value);
    summary["options"] = options;
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const InputFile& file : run.record.files)
        files.push_back({{"role", file.role}, {"path", file.path}, {"sha256", file.sha256}});
    summary["files"] = files;
    return summary.dump(2) + "\n";
}

}  // namespace

ResultSet rvt_result_set(const RvtSiteResults& results, const RvtRunDescription& run, bool pictures) {
    ResultSet set;
    for (const InputFile& file : run.record.files) set.inputs.push_back(file.path);
    const std::string origin = "the RVT " + results.method + " method";
    add_file(set, "spectra.csv", spectra_csv(results), origin);
    add_file(set, "fas.csv", fas_csv(results), origin);
    add_file(set, "profile.csv", profile_csv(results), origin);
    add_file(set, "summary.json", summary_json(results, run), origin);
    if (results.input.target_fit)
        add_file(set, "target_fit.csv", target_fit_csv(*results.input.target_fit), "the target spectrum's inversion");
    if (pictures) {
        const std::string profile = run.profile_title.empty() ? run.profile_source : run.profile_title;
        add_picture(set, "spectra.png", rvt_spectra_plot_script(results, profile), origin);
        add_picture(set, "fas.png", rvt_fas_plot_script(results, profile), origin);
        add_picture(set, "profile.png", rvt_profile_plot_script(results, profile), origin);
    }
    return set;
}

}  // namespace dampmatch_site
