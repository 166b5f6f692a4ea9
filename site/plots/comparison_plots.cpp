#include "plots/comparison_plots.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "plots/plot_script.hpp"
#include "plots/result_plots.hpp"
#include "result_records/result_files.hpp"
#include "spectra/surface_spectra.hpp"

namespace dampmatch_site {
namespace {

const char* const method_colours[] = {"#c03000", "#0060c0", "#208020", "#806000"};

const char* colour(std::size_t run) { return method_colours[run % 4]; }

// The run's title without its method, then the methods shown.
std::string comparison_title(const std::vector<SiteResults>& runs) {
    std::string title = run_title(runs.front());
    title.erase(title.size() - runs.front().method.size());
    for (std::size_t r = 0; r < runs.size(); ++r) title += (r > 0 ? ", " : "") + run_name(runs[r]);
    return title;
}

std::string multiplot(const std::vector<SiteResults>& runs, const char* layout, int width_px) {
    return std::string("set multiplot layout ") + layout + " title " +
           gnuplot_title(comparison_title(runs), title_chars(width_px)) +
           " noenhanced font ',12'\n";
}

// Column `column` of block `block` for every run, run r's data in column
// column + r.
std::string each_run(const std::vector<SiteResults>& runs, const char* block, int x_column, int first_column,
                     bool x_is_data) {
    std::string plot;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string data = std::to_string(first_column + static_cast<int>(r));
        const std::string x = std::to_string(x_column);
        plot += r > 0 ? ", \\\n     " : "";
        plot += std::string("$") + block + " using " + (x_is_data ? data + ":" + x : x + ":" + data) +
                " with lines lw 2 lc rgb '" + colour(r) + "' title " + gnuplot_quoted(run_name(runs[r]));
    }
    return plot;
}

}  // namespace

std::string comparison_spectra_plot_script(const std::vector<SiteResults>& runs, const PictureOptions& options) {
    const ResponseSpectra& first = runs.front().spectra;
    std::string script = png_preamble(1200, 600);
    begin_block(script, "psa");
    for (std::size_t i = 0; i < first.period_s.size(); ++i) {
        script += plot_number(first.period_s[i]) + " " + plot_number(first.input_psa_g[i]);
        for (const SiteResults& run : runs) script += " " + plot_number(run.spectra.surface_psa_g[i]);
        for (const SiteResults& run : runs) script += " " + plot_number(run.spectra.ratio[i]);
        script += '\n';
    }
    end_block(script);
    const int runs_count = static_cast<int>(runs.size());
    script += multiplot(runs, "1,2", 1200);
    script += "set logscale x\n"
              "set xlabel 'period (s)'\n"
              "set ylabel 'pseudo-spectral acceleration (g)'\n" + psa_axis(options) +
              "set title '5 %-damped response spectra at the surface'\n"
              "plot $psa using 1:2 with lines lw 2 dt 2 lc rgb '#444444' title 'input', \\\n     " +
              each_run(runs, "psa", 1, 3, false) +
              "\n"
              "set ylabel 'surface / input PSA'\n" + psa_axis_done(options) +
              "set title 'Ratio of response spectra'\n"
              "plot " +
              each_run(runs, "psa", 1, 3 + runs_count, false) +
              "\n"
              "unset multiplot\n"
              "unset output\n";
    return script;
}

std::string comparison_amplification_plot_script(const std::vector<SiteResults>& runs) {
    const Amplification& first = runs.front().amplification;
    const SiteResults* linear = nullptr;
    for (const SiteResults& run : runs) {
        if (!run.amplification.theory.empty()) linear = &run;
    }
    std::string script = png_preamble(1200, 600);
    // Where the input (the same for every run) carries next to nothing the
    // ratios are left out, a gap in the lines; the theory is drawn throughout.
    const std::vector<char> drawn = input_carries_energy(first.input_amplitude);
    begin_block(script, "amplification");
    for (std::size_t i = 0; i < first.frequency_hz.size(); ++i) {
        if (!drawn[i]) {
            if (i > 0 && drawn[i - 1]) script += '\n';
            continue;
        }
        script += plot_number(first.frequency_hz[i]);
        for (const SiteResults& run : runs) script += " " + plot_number(run.amplification.ratio[i]);
        script += '\n';
    }
    end_block(script);
    if (linear != nullptr) {
        begin_block(script, "theory");
        for (std::size_t i = 0; i < first.frequency_hz.size(); ++i) {
            add_row(script, {first.frequency_hz[i], linear->amplification.theory[i]});
        }
        end_block(script);
    }
    script += "set title " + gnuplot_title(comparison_title(runs), title_chars(1200)) + " noenhanced font ',12'\n"
              "set logscale x\n"
              // To the highest frequency the sublayers resolve, max_frequency.
              "set xrange [" + plot_number(first.frequency_hz.front()) + ":" + plot_number(first.frequency_hz.back()) + "]\n"
              "set xlabel 'frequency (Hz)'\n"
              "set ylabel 'surface / input Fourier amplitude (Konno-Ohmachi, b = 40)'\n"
              "set label 1 'drawn where the input reaches 1 % of its peak' at graph 0.99, graph 0.97 right\n"
              "set yrange [0:*]\n"
              "plot " +
              each_run(runs, "amplification", 1, 2, false);
    if (linear != nullptr) {
        script += ", \\\n     $theory using 1:2 with lines lw 1.5 dt 2 lc rgb '#444444' title 'linear theory'";
    }
    script += "\nunset output\n";
    return script;
}

std::string comparison_loops_plot_script(const std::vector<SiteResults>& runs, std::size_t depth) {
    const DepthResult& first = runs.front().depths[depth];
    std::string script = png_preamble(900, 800);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const StressStrainPath& path = runs[r].depths[depth].path;
        begin_block(script, ("loops" + std::to_string(r)).c_str());
        for (std::size_t k = 0; k < path.strain_percent.size(); ++k) {
            add_row(script, {path.strain_percent[k], path.stress_kpa[k]});
        }
        end_block(script);
    }
    // The curves' backbone, the same for every run (what each model was
    // fitted to), both ways from the origin, as far as the loops reach.
    double reach = 0;
    for (const SiteResults& run : runs) {
        for (double strain : run.depths[depth].path.strain_percent) reach = std::max(reach, std::fabs(strain));
    }
    const std::vector<double>& strains = first.backbone.strain_percent;
    std::size_t shown = 0;
    while (shown < strains.size() && (shown == 0 || strains[shown - 1] < 1.2 * reach)) ++shown;
    begin_block(script, "backbone");
    for (std::size_t k = shown; k-- > 1;) add_row(script, {-strains[k], -first.backbone.stress_kpa[k]});
    for (std::size_t k = 0; k < shown; ++k) add_row(script, {strains[k], first.backbone.stress_kpa[k]});
    end_block(script);
    if (reach > 0) script += "set xrange [" + plot_number(-1.2 * reach) + ":" + plot_number(1.2 * reach) + "]\n";
    script += "set title " +
              gnuplot_title(comparison_title(runs) + "; stress-strain loops at " + number_text(first.sublayer_depth_m) +
                                " m",
                            title_chars(900)) +
              " noenhanced font ',12'\n"
              "set xlabel 'shear strain (%)'\n"
              "set ylabel 'shear stress (kPa)'\n" +
              legend_below() + "plot ";
    for (std::size_t r = 0; r < runs.size(); ++r) {
        script += (r > 0 ? ", \\\n     " : "") + std::string("$loops") + std::to_string(r) +
                  " using 1:2 with lines lw 1.5 lc rgb '" + colour(r) + "' title " + gnuplot_quoted(run_name(runs[r]));
    }
    script += ", \\\n     $backbone using 1:2 with linespoints lw 1 dt 2 pt 7 ps 0.6 lc rgb '#444444' title "
              "'the curves'' backbone'\n"
              "unset output\n";
    return script;
}

std::string comparison_profile_plot_script(const std::vector<SiteResults>& runs) {
    const std::vector<SublayerResult>& first = deepest_run(runs).sublayers;
    std::string script = png_preamble(1000, 680);
    // A run without the row (a nonlinear column ending above the profile's
    // base) has a gap there.
    const auto value = [](const SiteResults& run, std::size_t m, double SublayerResult::*of) {
        return m < run.sublayers.size() ? " " + plot_number(run.sublayers[m].*of) : std::string(" NaN");
    };
    // Strains as steps over each sublayer, PGA at the sublayer tops.
    begin_block(script, "strain");
    for (std::size_t m = 0; m < first.size(); ++m) {
        for (double depth : {first[m].top_m, first[m].top_m + first[m].thickness_m}) {
            script += plot_number(depth);
            for (const SiteResults& run : runs) script += value(run, m, &SublayerResult::max_strain_percent);
            script += '\n';
        }
    }
    end_block(script);
    begin_block(script, "pga");
    for (std::size_t m = 0; m < first.size(); ++m) {
        script += plot_number(first[m].top_m);
        for (const SiteResults& run : runs) script += value(run, m, &SublayerResult::pga_g);
        script += '\n';
    }
    end_block(script);
    const double bottom_m = first.empty() ? 1.0 : first.back().depth_m + 0.5 * first.back().thickness_m;
    script += multiplot(runs, "1,2", 1000);
    script += "set yrange [" + plot_number(bottom_m) + ":0]\n"
              "set offsets 0, graph 0.08, 0, 0\n"
              "set ylabel 'depth (m)'\n"
              "set xrange [0:*]\n"
              "set xlabel 'largest shear strain (%)'\n"
              "set title 'Largest strain'\n"
              "plot " +
              each_run(runs, "strain", 1, 2, true) +
              "\n"
              "set xlabel 'peak acceleration (g)'\n"
              "set title 'PGA'\n"
              "plot " +
              each_run(runs, "pga", 1, 2, true) +
              "\n"
              "unset multiplot\n"
              "unset output\n";
    return script;
}

}  // namespace dampmatch_site
