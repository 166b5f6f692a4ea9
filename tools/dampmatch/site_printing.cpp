#include "site_printing.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/number_text.hpp"
#include "measures/motion_measures.hpp"
#include "measures/site_frequency.hpp"
#include "profile/sublayers.hpp"
#include "result_records/result_files.hpp"
#include "rvt/peak_factors.hpp"
#include "rvt/spectrum_compatible_fas.hpp"

namespace dampmatch_cli {
namespace {

void print_method_line(const dampmatch_site::SiteResults& results) {
    const dampmatch_site::RunStatistics& s = results.statistics;
    if (results.method == "nonlinear") {
        std::printf("method   %s: %d sublayers, %ld steps of %.4g s, %.2f Newton iterations per step (at most %d), "
                    "%ld split steps, %.2f s\n",
                    results.method.c_str(), s.sublayers, s.steps, s.dt_s, s.mean_iterations_per_step,
                    s.max_iterations_per_step, s.split_steps, s.run_time_s);
    } else if (results.method == "linear") {
        std::printf("method   linear: %d sublayers at their smallest-strain properties, frequency domain, %.2f s\n",
                    s.sublayers, s.run_time_s);
    } else {
        std::printf("method   %s: %d sublayers, %d iterations (%s %.2g %% of the "
                    "fixed point, last change of G or damping %.2g %%), effective strain %.3g x the largest, %.2f s\n",
                    results.method.c_str(), s.sublayers, s.equivalent_linear_iterations,
                    s.equivalent_linear_converged ? "converged: strains within" : "NOT converged: strains may still be",
                    s.estimated_strain_error_percent,
                    s.largest_change_percent, s.effective_strain_ratio, s.run_time_s);
    }
}

// "Arias intensity 0.1234 m/s, D5-95 12.3 s, PGV 0.123 m/s, PGD 0.0456 m"
std::string motion_measures_text(const dampmatch_site::MotionMeasures& m, bool with_pga) {
    std::string text = with_pga ? "PGA " + dampmatch_site::number_text(m.pga_g, 4) + " g, " : "";
    if (m.pgv_m_s) text += "PGV " + dampmatch_site::number_text(*m.pgv_m_s, 4) + " m/s, ";
    if (m.pgd_m) text += "PGD " + dampmatch_site::number_text(*m.pgd_m, 4) + " m, ";
    return text + "Arias intensity " + dampmatch_site::number_text(m.arias_intensity_m_s, 4) + " m/s, D5-95 " +
           dampmatch_site::number_text(m.significant_duration_s, 4) + " s (" + dampmatch_site::number_text(m.d5_s, 4) + " to " +
           dampmatch_site::number_text(m.d95_s, 4) + " s)";
}

void print_site_measures(const dampmatch_site::SiteMeasures& site) {
    std::printf("site     Vs30 %.4g m/s, f0 %.4g Hz (first peak of the linear transfer function, x %.3g), "
                "Vs/4H %.4g Hz (Vs %.4g m/s over %.4g m)\n",
                site.vs30_m_s, site.fundamental_frequency_hz, site.fundamental_amplification,
                site.quarter_wavelength_frequency_hz, site.average_vs_m_s, site.column_depth_m);
    const std::string note = dampmatch_site::vs30_note(site);
    if (!note.empty()) std::printf("         Vs30: %s\n", note.c_str());
}

std::string comma_list(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The files a run wrote into `folder` of its set, as a list, leaving out the
// report (a line of its own).
std::string file_list(const dampmatch_site::ResultSet& set, const std::string& folder) {
    std::vector<std::string> names = dampmatch_site::file_names_in(set, folder);
    names.erase(std::remove(names.begin(), names.end(), "report.html"), names.end());
    return comma_list(names);
}

// The profile, the motion and its scaling.
void print_inputs(const dampmatch_site::SiteResults& results) {
    print_profile_line(results.profile_title, results.profile_source);
    const std::string scaled = results.motion_scale == 1 ? ""
                                                         : ", scaled to " + dampmatch_site::number_text(results.input_pga_g, 4) +
                                                               " g (x " + dampmatch_site::number_text(results.motion_scale, 4) + ")";
    std::printf("motion   %s%s, %s\n", shown(results.motion_name).c_str(), scaled.c_str(),
                dampmatch_site::motion_type_name(results.motion_type));
}

// How a nonlinear run with its motion at a depth was driven, in one line.
void print_nonlinear_base(const dampmatch_site::SiteResults& run) {
    if (run.nonlinear_base) std::printf("column   %s\n", shown(run.nonlinear_base->note).c_str());
}

const char* method_tag(const std::string& method) {
    if (method == "equivalent-linear") return "EQL";
    if (method == "frequency-dependent") return "FD";
    return method == "linear" ? "lin" : "NL";
}

// The library's name for one of several libraries' runs; else the method's tag.
std::string column_tag(const dampmatch_site::SiteResults& run) {
    if (!run.name.empty()) return run.name;
    return method_tag(run.method);
}

// The peaks by layer, as the other methods print theirs: the largest of its
// sublayers' (RVT gives peaks at depth but no accelerations there).
void print_rvt_layers(const dampmatch_site::Profile& profile, const dampmatch_site::RvtSiteResults& results) {
    const std::vector<dampmatch_site::Sublayer> sublayers = dampmatch_site::split_into_sublayers(profile);
    std::vector<double> strain(profile.layers.size(), 0.0), stress(profile.layers.size(), 0.0);
    for (std::size_t m = 0; m < sublayers.size() && m < results.sublayers.size(); ++m) {
        const std::size_t layer = static_cast<std::size_t>(sublayers[m].layer_index);
        strain[layer] = std::max(strain[layer], results.sublayers[m].max_strain_percent);
        stress[layer] = std::max(stress[layer], results.sublayers[m].max_stress_kpa);
    }
    std::printf("\n%-22s %13s %14s %18s\n", "layer", "depth (m)", "peak strain %", "peak stress (kPa)");
    double top_m = 0;
    for (std::size_t i = 0; i < profile.layers.size(); ++i) {
        const dampmatch_site::ProfileLayer& layer = profile.layers[i];
        const std::string name = std::to_string(i + 1) + (layer.name.empty() ? "" : " " + layer.name);
        const std::string depth = dampmatch_site::number_text(top_m, 4) + " - " +
                                  dampmatch_site::number_text(top_m + layer.thickness_m, 4);
        std::printf("%-22s %13s %14s %18s\n", shown(name).c_str(), depth.c_str(),
                    dampmatch_site::number_text(strain[i], 4).c_str(), dampmatch_site::number_text(stress[i], 4).c_str());
        top_m += layer.thickness_m;
    }
}

}  // namespace

std::string study_progress_text(std::size_t done, std::size_t count, double seconds) {
    std::string text = "study: " + std::to_string(done) + " of " + std::to_string(count) + " realizations done";
    if (done == 0 || done >= count) return text;
    const double left_s = seconds / static_cast<double>(done) * static_cast<double>(count - done);
    const long shown = left_s < 120 ? std::lround(left_s) : std::lround(left_s / 60);
    return text + ", about " + std::to_string(std::max(1L, shown)) + (left_s < 120 ? " s left" : " min left");
}

void print_profile_line(const std::string& title, const std::string& source) {
    if (title.empty()) {
        std::printf("profile  %s\n", shown(source).c_str());
    } else {
        std::printf("profile  %s (%s)\n", shown(title).c_str(), shown(source).c_str());
    }
}

void print_table(const dampmatch_site::SiteResults& results, const std::string& out,
                 const dampmatch_site::ResultSet& set) {
    print_inputs(results);
    print_nonlinear_base(results);
    if (!results.library_path.empty()) std::printf("model    %s\n", shown(results.library_path).c_str());
    print_method_line(results);
    std::printf("\n");
    std::printf("%-22s %13s %14s %18s %9s\n", "layer", "depth (m)", "max strain %", "max stress (kPa)", "PGA (g)");
    for (std::size_t i = 0; i < results.layers.size(); ++i) {
        const dampmatch_site::LayerResult& layer = results.layers[i];
        const std::string name = std::to_string(i + 1) + (layer.name.empty() ? "" : " " + layer.name);
        const std::string depth = dampmatch_site::number_text(layer.top_m, 4) + " - " + dampmatch_site::number_text(layer.bottom_m, 4);
        std::printf("%-22s %13s %14s %18s %9.4f\n", shown(name).c_str(), depth.c_str(),
                    dampmatch_site::number_text(layer.max_strain_percent, 4).c_str(),
                    dampmatch_site::number_text(layer.max_stress_kpa, 4).c_str(), layer.pga_g);
    }
    const double amplification = results.input_pga_g > 0 ? results.surface_pga_g / results.input_pga_g : 0.0;
    std::printf("\ninput PGA %.4f g, surface PGA %.4f g: PGA amplification %.3f\n", results.input_pga_g,
                results.surface_pga_g, amplification);
    std::printf("input    %s\n", motion_measures_text(results.input_motion, false).c_str());
    std::printf("surface  %s\n", motion_measures_text(results.surface_motion, false).c_str());
    print_site_measures(results.site);
    std::printf("results in %s: %s\n", shown(out).c_str(), file_list(set, "").c_str());
}

void print_comparison(const std::vector<dampmatch_site::SiteResults>& runs, const std::string& out,
                      const dampmatch_site::ResultSet& set) {
    const dampmatch_site::SiteResults& first = runs.front();
    print_inputs(first);
    // Once: the runs of several libraries share it.
    for (const dampmatch_site::SiteResults& run : runs) {
        if (run.nonlinear_base) {
            print_nonlinear_base(run);
            break;
        }
    }
    if (first.name.empty()) std::printf("model    %s\n", shown(first.library_path).c_str());
    for (const dampmatch_site::SiteResults& run : runs) {
        if (!run.name.empty()) std::printf("model    %s: %s\n", shown(run.name).c_str(), shown(run.library_path).c_str());
    }
    for (const dampmatch_site::SiteResults& run : runs) print_method_line(run);
    std::printf("\n%-22s %13s", "layer", "depth (m)");
    for (const char* what : {"max strain %", "PGA (g)"}) {
        for (const dampmatch_site::SiteResults& run : runs) {
            std::printf(" %18s", (std::string(what) + " " + column_tag(run)).c_str());
        }
    }
    std::printf("\n");
    // A nonlinear column ending above the profile's base has no values below it.
    const std::vector<dampmatch_site::LayerResult>& rows = dampmatch_site::deepest_run(runs).layers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const dampmatch_site::LayerResult& layer = rows[i];
        const std::string name = std::to_string(i + 1) + (layer.name.empty() ? "" : " " + layer.name);
        const std::string depth = dampmatch_site::number_text(layer.top_m, 4) + " - " + dampmatch_site::number_text(layer.bottom_m, 4);
        std::printf("%-22s %13s", shown(name).c_str(), depth.c_str());
        for (const dampmatch_site::SiteResults& run : runs) {
            std::printf(" %18s", i < run.layers.size() ? dampmatch_site::number_text(run.layers[i].max_strain_percent, 4).c_str() : "-");
        }
        for (const dampmatch_site::SiteResults& run : runs) {
            if (i < run.layers.size()) {
                std::printf(" %18.4f", run.layers[i].pga_g);
            } else {
                std::printf(" %18s", "-");
            }
        }
        std::printf("\n");
    }
    std::printf("\ninput PGA %.4f g; surface PGA", first.input_pga_g);
    for (const dampmatch_site::SiteResults& run : runs) {
        std::printf(" %s %.4f g (x %.3f)%s", shown(dampmatch_site::run_name(run)).c_str(), run.surface_pga_g,
                    first.input_pga_g > 0 ? run.surface_pga_g / first.input_pga_g : 0.0,
                    &run == &runs.back() ? "" : ",");
    }
    // The frequency-domain methods integrate the input too.
    const dampmatch_site::MotionMeasures* input = &first.input_motion;
    for (const dampmatch_site::SiteResults& run : runs) {
        if (run.input_motion.pgv_m_s && !input->pgv_m_s) input = &run.input_motion;
    }
    std::printf("\ninput    %s\n", motion_measures_text(*input, false).c_str());
    for (const dampmatch_site::SiteResults& run : runs) {
        std::printf("%-8s %s\n", shown(column_tag(run)).c_str(), motion_measures_text(run.surface_motion, false).c_str());
    }
    print_site_measures(first.site);
    // What every method wrote, then what some of them wrote besides.
    std::vector<std::vector<std::string>> written;
    for (const dampmatch_site::SiteResults& run : runs) written.push_back(dampmatch_site::file_names_in(set, dampmatch_site::run_name(run) + "/"));
    const auto in = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<std::string> everywhere;
    for (const std::string& name : written.front()) {
        if (std::all_of(written.begin(), written.end(), [&](const auto& names) { return in(names, name); })) {
            everywhere.push_back(name);
        }
    }
    std::string besides;
    for (std::size_t m = 0; m < runs.size(); ++m) {
        for (const std::string& name : written[m]) {
            if (!in(everywhere, name)) besides += " (and " + name + " of the " + dampmatch_site::run_name(runs[m]) + " run)";
        }
    }
    std::printf("results in %s/<%s>: %s%s\n", shown(out).c_str(), first.name.empty() ? "method" : "library", comma_list(everywhere).c_str(), besides.c_str());
    std::printf("comparisons in %s: %s\n", shown(out).c_str(), file_list(set, "").c_str());
    const std::string loops = file_list(set, "depths/");
    if (!loops.empty()) std::printf("loops of each library in %s/depths: %s\n", shown(out).c_str(), loops.c_str());
}

void print_depth_files(const dampmatch_site::SiteResults& results, const std::string& out,
                       const dampmatch_site::ResultSet& set, bool several) {
    if (results.depths.empty()) return;
    std::vector<std::string> stems;
    for (const dampmatch_site::DepthResult& depth : results.depths) {
        stems.push_back(dampmatch_site::depth_file_stem(depth.depth_m));
    }
    const std::string& first = stems.front();
    std::vector<std::string> files;
    for (const std::string& name :
         dampmatch_site::file_names_in(set, (several ? dampmatch_site::run_name(results) + "/" : std::string()) + "depths/")) {
        if (name.compare(0, first.size(), first) != 0) continue;
        const std::string kind = name.substr(first.size());
        if (kind[0] != '.' && kind[0] != '_') continue;  // another depth's stem that begins alike
        files.push_back("STEM" + kind + (kind == ".csv"        ? " (histories)"
                                         : kind == "_loops.csv" ? " (the stress-strain path)"
                                                                : ""));
    }
    std::printf("depths   %s in %s%s/depths: %s\n", comma_list(stems).c_str(), shown(out).c_str(),
                several ? (results.name.empty() ? "/<method>" : "/<library>") : "",
                comma_list(files).c_str());
}

void print_record_comparison(const dampmatch_site::SiteResults& results, const std::string& folder) {
    if (!results.record_comparison) return;
    const dampmatch_site::RecordComparison& c = *results.record_comparison;
    const double fit = c.fit.overall;
    const char* grade = fit < 4 ? "poor" : fit < 6 ? "fair" : fit < 8 ? "good" : "excellent";
    const auto statistics = [](const dampmatch_site::ResidualStatistics& s) {
        return dampmatch_site::number_text(s.mean, 3) + " +- " + dampmatch_site::number_text(s.standard_deviation, 3);
    };
    std::printf("record   %s at %s m against the %s run: goodness of fit %s of 10 (%s, Anderson 2004); "
                "ln(recorded / computed) over 0.05-5 s: PSA %s, Fourier %s; in %s: record_histories.csv, "
                "record_spectra.csv, record_fourier.csv, record_scores.csv\n",
                shown(c.record_name).c_str(), dampmatch_site::number_text(c.depth_m).c_str(),
                shown(dampmatch_site::run_name(results)).c_str(),
                dampmatch_site::number_text(fit, 3).c_str(), grade, statistics(c.residuals.psa).c_str(),
                statistics(c.residuals.fourier).c_str(), shown(folder).c_str());
}

void print_warnings(const dampmatch_site::SiteResults& results, const std::vector<std::string>& printed) {
    for (const std::string& warning : results.warnings) {
        if (std::find(printed.begin(), printed.end(), warning) != printed.end()) continue;
        std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
    }
}

void print_rvt_run(const dampmatch_site::Profile& profile, const dampmatch_site::RvtInput& input,
                   const dampmatch_site::RvtMotion& rvt_motion, dampmatch_site::MotionType type,
                   const dampmatch_site::RvtSiteOptions& site,
                   const dampmatch_site::RvtSiteResults& results, double run_time_s, const std::string& out,
                   bool plot) {
    print_profile_line(profile.title, profile.source);
    std::string durations;  // named where not the default
    if (input.oscillator.model != dampmatch_site::DurationModel::boore_joyner_1984)
        durations += ", rms durations " + dampmatch_site::duration_model_name(input.oscillator.model);
    if (input.site_duration) durations += ", site duration wang-rathje-2018";
    const std::string at = results.motion_depth_m ? " at " + dampmatch_site::number_text(*results.motion_depth_m) + " m" : "";
    std::printf("input    %s (RVT, %s%s), duration %.4g s, peak factors %s%s\n", shown(rvt_motion.name).c_str(),
                dampmatch_site::motion_type_name(type), at.c_str(), rvt_motion.duration_s,
                dampmatch_site::peak_factor_method_name(input.peak_factor).c_str(), durations.c_str());
    if (const std::optional<dampmatch_site::TargetFit>& fit = rvt_motion.target_fit) {
        const bool met = fit->largest_misfit_percent <= dampmatch_site::target_fit_warning_percent;
        std::printf("target   PSA of %s %s %.3g %% (worst at %.4g s) after %d iterations\n", shown(input.psa_file).c_str(),
                    met ? "reproduced within" : "NOT reproduced: missed by up to", fit->largest_misfit_percent,
                    fit->worst_period_s, fit->iterations);
    }
    if (site.equivalent_linear) {
        std::printf("method   equivalent-linear (RVT): %zu sublayers, %d iterations (%s %.2g %% of the fixed "
                    "point), effective strain %.3g x the peak, %.3f s\n",
                    results.sublayers.size(), results.iterations,
                    results.converged ? "converged: strains within" : "NOT converged: strains may still be",
                    results.estimated_strain_error_percent, results.strain_ratio, run_time_s);
    } else {
        std::printf("method   linear (RVT): %zu sublayers at their smallest-strain properties, %.3f s\n",
                    results.sublayers.size(), run_time_s);
    }
    print_rvt_layers(profile, results);
    std::printf("\ninput PGA %.4f g, surface PGA %.4f g: PGA amplification %.3f\n", results.input_pga_g,
                results.surface_pga_g, results.input_pga_g > 0 ? results.surface_pga_g / results.input_pga_g : 0.0);
    std::printf("results in %s: spectra.csv, fas.csv, profile.csv, summary.json%s%s\n", shown(out).c_str(),
                rvt_motion.target_fit ? ", target_fit.csv" : "", plot ? ", spectra.png, fas.png, profile.png" : "");
    for (const std::string& warning : results.warnings) std::fprintf(stderr, "dampmatch: warning: %s\n", shown(warning).c_str());
}

}  // namespace dampmatch_cli
