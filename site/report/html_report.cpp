#include "report/html_report.hpp"

#include "common/number_text.hpp"
#include "plots/comparison_plots.hpp"
#include "plots/method_plots.hpp"
#include "plots/plot_script.hpp"
#include "plots/record_plots.hpp"
#include "plots/result_plots.hpp"
#include "report/report_parts.hpp"
#include "result_records/result_files.hpp"

namespace dampmatch_site {
namespace {

std::string number(double value) { return report_number(value); }
std::string text_cell(const std::string& text) { return html_escaped(text); }
std::string number_cell(double value) { return number(value); }

void add_inputs(Page& page, const SiteResults& first) {
    page.heading("h2", "Inputs");
    add_profile_inputs(page, profile_inputs(first));
    Table motion;
    motion.header({"motion", "type", "scaled", "peak (g)", "step (s)", "steps"});
    motion.row({text_cell(first.motion_name), motion_type_name(first.motion_type),
                first.motion_scale == 1 ? std::string("as given") : "x " + number(first.motion_scale),
                number_cell(first.input_pga_g), number_cell(first.statistics.dt_s),
                std::to_string(first.statistics.steps)});
    page.heading("h3", "Motion");
    page.add(motion.done());
    add_run_record(page, first.record);
}

// Each run's warnings, once each.
std::vector<std::string> run_warnings(const std::vector<SiteResults>& runs) {
    std::vector<std::string> warnings;
    for (const SiteResults& run : runs) {
        for (const std::string& warning : run.warnings) {
            bool seen = false;
            for (const std::string& known : warnings) seen = seen || known == warning;
            if (!seen) warnings.push_back(warning);
        }
    }
    return warnings;
}

// What an engineer quotes of the run, in words: the site's frequency as the
// command prints it, PGA in and out, the largest strain and where, and
// whether an iteration converged.
void add_summary(Page& page, const std::vector<SiteResults>& runs) {
    const SiteResults& first = runs.front();
    const SiteMeasures& site = first.site;
    page.heading("h2", "Summary");
    page.add("<div class=\"summary\">\n<p>" +
             html_escaped("The site: Vs30 " + number(site.vs30_m_s) + " m/s, f0 " +
                          number(site.fundamental_frequency_hz) + " Hz (first peak of the linear transfer function, x " +
                          number_text(site.fundamental_amplification, 3) + "), Vs/4H " +
                          number(site.quarter_wavelength_frequency_hz) + " Hz (Vs " + number(site.average_vs_m_s) +
                          " m/s over " + number(site.column_depth_m) + " m). The input's PGA is " +
                          number(first.input_pga_g) + " g.") +
             "</p>\n<ul>\n");
    for (const SiteResults& run : runs) {
        const std::string layer = layer_at(run.layers, run.largest_strain_depth_m);
        std::string text = run.method + ": surface PGA " + number(run.surface_pga_g) + " g, " +
                           number(run.input_pga_g > 0 ? run.surface_pga_g / run.input_pga_g : 0.0) +
                           " times the input's; the largest shear strain " + number(run.largest_strain_percent) +
                           " % at " + number(run.largest_strain_depth_m) + " m" +
                           (layer.empty() ? "" : " (layer " + layer + ")") + ".";
        const RunStatistics& s = run.statistics;
        if (s.equivalent_linear_iterations > 0) {
            text += s.equivalent_linear_converged
                        ? " Converged in " + std::to_string(s.equivalent_linear_iterations) +
                              " iterations: strains within " + number(s.estimated_strain_error_percent) +
                              " % of the fixed point."
                        : " NOT converged after " + std::to_string(s.equivalent_linear_iterations) +
                              " iterations: strains may still be " + number(s.estimated_strain_error_percent) +
                              " % from the fixed point; the results are its last iterate.";
        }
        page.add("<li>" + html_escaped(text) + "</li>\n");
    }
    page.add("</ul>\n</div>\n");
}

void add_motion_row(Table& table, const std::string& what, const MotionMeasures& m) {
    table.row({text_cell(what), number_cell(m.pga_g), optional_cell(m.pgv_m_s), optional_cell(m.pgd_m),
               number_cell(m.arias_intensity_m_s), number_cell(m.significant_duration_s)});
}

void add_scalars(Page& page, const std::vector<SiteResults>& runs) {
    const SiteResults& first = runs.front();
    page.heading("h2", "Site and motion");
    Table site;
    site.header({"V<sub>s30</sub> (m/s)", "average V<sub>s</sub> (m/s)", "depth to bedrock (m)",
                 "V̄<sub>s</sub>/4H (Hz)", "f<sub>0</sub>, first peak of the linear transfer function (Hz)",
                 "its amplification"});
    site.row({number_cell(first.site.vs30_m_s), number_cell(first.site.average_vs_m_s),
              number_cell(first.site.column_depth_m), number_cell(first.site.quarter_wavelength_frequency_hz),
              number_cell(first.site.fundamental_frequency_hz), number_cell(first.site.fundamental_amplification)});
    page.add(site.done());
    const std::string note = vs30_note(first.site);
    if (!note.empty()) page.add("<p class=\"note\">V<sub>s30</sub>: " + html_escaped(note) + "</p>\n");
    Table motions;
    motions.header({"motion", "PGA (g)", "PGV (m/s)", "PGD (m)", "Arias intensity (m/s)", "D5–95 (s)"});
    add_motion_row(motions, "input", first.input_motion);
    for (const SiteResults& run : runs) add_motion_row(motions, "surface, " + run.method, run.surface_motion);
    page.add(motions.done());
}

std::string method_line(const SiteResults& run) {
    const RunStatistics& s = run.statistics;
    std::string line = std::to_string(s.sublayers) + " sublayers";
    if (run.method == "nonlinear") {
        line += ", " + std::to_string(s.steps) + " steps of " + number(s.dt_s) + " s, " +
                number(s.mean_iterations_per_step) + " Newton iterations per step (at most " +
                std::to_string(s.max_iterations_per_step) + "), " + std::to_string(s.split_steps) + " split steps";
    } else if (s.equivalent_linear_iterations > 0) {
        line += ", " + std::to_string(s.equivalent_linear_iterations) + " iterations (" +
                (s.equivalent_linear_converged ? "converged: strains within " : "NOT converged: strains may still be ") +
                number(s.estimated_strain_error_percent) + " % of the fixed point), effective strain " +
                number(s.effective_strain_ratio) + " x the largest";
    } else {
        line += " at their smallest-strain properties";
    }
    if (!run.library_path.empty()) line += "; model library " + run.library_path;
    return line;
}

// The run's motion at a depth against a record of it: the scores, each
// criterion with its definition, and the residuals.
void add_record_comparison(Page& page, const SiteResults& run, const PictureOptions& pictures) {
    const RecordComparison& c = *run.record_comparison;
    page.heading("h3", "Against the record " + c.record_name + " at " + number(c.depth_m) + " m");
    const ResidualStatistics& psa = c.residuals.psa;
    const ResidualStatistics& fourier = c.residuals.fourier;
    Table residuals;
    residuals.header({"residual ln(recorded / computed)", "over", "mean", "standard deviation"});
    residuals.row({"5 %-damped PSA", number(psa.low) + " – " + number(psa.high) + " s", number_cell(psa.mean),
                   number_cell(psa.standard_deviation)});
    residuals.row({"smoothed Fourier amplitude", number(fourier.low) + " – " + number(fourier.high) + " Hz",
                   number_cell(fourier.mean), number_cell(fourier.standard_deviation)});
    page.add(residuals.done());
    Table scores;
    scores.header({"criterion", "score (0–10)", "unfiltered", "definition"});
    for (std::size_t k = 0; k < anderson_criterion_count; ++k) {
        const AndersonCriterion& criterion = anderson_criteria()[k];
        scores.row({text_cell(criterion.name), number_cell(c.fit.scores[k]), number_cell(c.fit.unfiltered.scores[k]),
                    text_cell(criterion.definition)});
    }
    scores.row({"<b>goodness of fit</b>", "<b>" + number(c.fit.overall) + "</b>", number_cell(c.fit.unfiltered.mean),
                "the mean of the ten"});
    page.add(scores.done());
    std::string bands;
    for (const BandScores& band : c.fit.bands) {
        bands += (bands.empty() ? "" : ", ") + number(band.low_hz) + "–" + number(band.high_hz) + " Hz";
    }
    page.add("<p class=\"note\">Anderson, J. G. (2004), Quantitative measure of the goodness-of-fit of synthetic "
             "seismograms, 13th World Conference on Earthquake Engineering, paper 243: S(p<sub>1</sub>, "
             "p<sub>2</sub>) = 10 exp(−((p<sub>1</sub> − p<sub>2</sub>) / min(p<sub>1</sub>, p<sub>2</sub>))²); below "
             "4 a poor fit, 4 to 6 fair, 6 to 8 good, above 8 excellent. Scores are the means over the bands " +
             html_escaped(bands.empty() ? std::string("(none resolved: the unfiltered motions')") : bands) +
             "; record_scores.csv holds each band's.</p>\n");
    page.picture(record_comparison_plot_script(c, run_title(run), pictures),
                 "Recorded and computed motion: histories, spectra and residuals");
}

void add_method(Page& page, const SiteResults& run, const PictureOptions& pictures) {
    page.section("Method: " + run.method);
    page.add("<p class=\"note\">" + html_escaped(method_line(run)) + "</p>\n");
    if (run.nonlinear_base) page.add("<p class=\"note\">" + html_escaped(run.nonlinear_base->note) + ".</p>\n");
    Table layers;
    layers.header({"layer", "depth (m)", "largest strain (%)", "largest stress (kPa)", "largest τ/σ'<sub>v</sub>",
                   "PGA (g)"});
    for (std::size_t i = 0; i < run.layers.size(); ++i) {
        const LayerResult& layer = run.layers[i];
        layers.row({text_cell(std::to_string(i + 1) + (layer.name.empty() ? "" : " " + layer.name)),
                    number(layer.top_m) + " – " + number(layer.bottom_m), number_cell(layer.max_strain_percent),
                    number_cell(layer.max_stress_kpa), optional_cell(layer.max_stress_ratio), number_cell(layer.pga_g)});
    }
    page.add(layers.done());
    page.add("<p class=\"note\">Surface PGA " + number(run.surface_pga_g) + " g, " +
             number(run.input_pga_g > 0 ? run.surface_pga_g / run.input_pga_g : 0.0) +
             " times the input's; the largest strain " + number(run.largest_strain_percent) + " % at " +
             number(run.largest_strain_depth_m) + " m.</p>\n");
    if (run.record_comparison) add_record_comparison(page, run, pictures);
    page.picture(spectra_plot_script(run, pictures), "5 %-damped response spectra at the surface and of the input");
    page.picture(amplification_plot_script(run), "Amplification: surface over input Fourier amplitude");
    if (!run.transfer.frequency_hz.empty()) {
        page.picture(transfer_plot_script(run), "Transfer functions: linear, strain-compatible and the run's ratio");
    }
    // Three panels a row, so that each stays readable on a printed page.
    page.picture(profile_plot_script(run, 3), "Profiles of the largest response");
    page.picture(surface_plot_script(run), "Time histories at the surface");
    if (run.loops) page.picture(loops_plot_script(run), "Stress-strain path of one sublayer");
    for (const DepthResult& depth : run.depths) {
        page.picture(depth_loops_plot_script(run, depth),
                     "Stress-strain loops at " + number(depth.depth_m) + " m and the backbone of the curves there");
    }
}

}  // namespace

std::string html_escaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '&': escaped += "&amp;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) escaped += c;
                else if (c == '\n' || c == '\t') escaped += ' ';
        }
    }
    return escaped;
}

ReportPage report_page(const std::vector<SiteResults>& runs, const PictureOptions& pictures) {
    Page page;
    const SiteResults& first = runs.front();
    const std::string title = first.profile_title.empty() ? first.profile_source : first.profile_title;
    std::string methods;
    for (const SiteResults& run : runs) methods += (methods.empty() ? "" : ", ") + run.method;
    begin_page(page, "Site response: " + title,
               first.motion_name + ", " + motion_type_name(first.motion_type) +
                   (first.motion_scale != 1 ? ", scaled to " + number(first.input_pga_g) + " g" : std::string()) +
                   "; " + methods + "; dampmatch " + first.record.program_version);
    add_summary(page, runs);
    add_inputs(page, first);
    add_warnings(page, run_warnings(runs));
    add_scalars(page, runs);
    if (runs.size() > 1) {
        page.section("The methods compared");
        page.picture(comparison_spectra_plot_script(runs, pictures), "Response spectra at the surface, every method");
        page.picture(comparison_amplification_plot_script(runs), "Amplification, every method");
        page.picture(comparison_profile_plot_script(runs), "Largest strain and PGA with depth, every method");
    }
    for (const SiteResults& run : runs) add_method(page, run, pictures);
    return finished(page);
}

}  // namespace dampmatch_site
