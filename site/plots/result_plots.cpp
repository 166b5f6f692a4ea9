#include "plots/result_plots.hpp"

#include <algorithm>
#include <cstdio>

#include "plots/method_plots.hpp"
#include "plots/plot_script.hpp"
#include "results/result_files.hpp"

namespace dampmatch_site {
namespace {

// Panels under one title naming the run.
std::string multiplot(const SiteResults& results, const char* layout) {
    return std::string("set multiplot layout ") + layout + " title " + gnuplot_quoted(run_title(results)) +
           " noenhanced font ',12'\n";
}

}  // namespace

std::string run_title(const SiteResults& results) {
    std::string title = results.profile_title.empty() ? results.profile_source : results.profile_title;
    title += ", " + results.motion_name;
    if (results.motion_scale != 1) {
        char scale[40];
        std::snprintf(scale, sizeof scale, " x %.4g", results.motion_scale);
        title += scale;
    }
    return title + " (" + motion_type_name(results.motion_type) + "), " + results.method;
}

std::string surface_plot_script(const SiteResults& results) {
    const SurfaceHistories& s = results.surface;
    std::string script = png_preamble(1100, 700);
    begin_block(script, "surface");
    for (std::size_t k = 0; k < s.time_s.size(); ++k) add_row(script, {s.time_s[k], s.input_accel_g[k], s.surface_accel_g[k]});
    end_block(script);
    const double peak = std::max(results.input_pga_g, results.surface_pga_g) * 1.1;
    script += multiplot(results, "2,1");
    script += "set ylabel 'acceleration (g)'\n"
              "set yrange [" + plot_number(-peak) + ":" + plot_number(peak) + "]\n"
              "set key top right\n";
    script += "set title 'Input motion'\n"
              "plot $surface using 1:2 with lines lw 1 lc rgb '#444444' title 'input'\n"
              "set title 'Surface motion'\n"
              "set xlabel 'time (s)'\n"
              "plot $surface using 1:3 with lines lw 1 lc rgb '#0060c0' title 'surface'\n"
              "unset multiplot\n"
              "unset output\n";
    return script;
}

std::string spectra_plot_script(const SiteResults& results) {
    const ResponseSpectra& s = results.spectra;
    std::string script = png_preamble(1100, 520);
    begin_block(script, "spectra");
    for (std::size_t i = 0; i < s.period_s.size(); ++i) add_row(script, {s.period_s[i], s.input_psa_g[i], s.surface_psa_g[i], s.ratio[i]});
    end_block(script);
    script += multiplot(results, "1,2");
    script += "set logscale x\n"
              "set xlabel 'period (s)'\n"
              "set key top right\n"
              "set ylabel 'pseudo-spectral acceleration (g)'\n";
    script += "set title '5 %-damped response spectra'\n"
              "plot $spectra using 1:2 with lines lw 2 lc rgb '#444444' title 'input', \\\n"
              "     $spectra using 1:3 with lines lw 2 lc rgb '#0060c0' title 'surface'\n"
              "set ylabel 'surface / input PSA'\n"
              "set title 'Ratio of response spectra'\n"
              "plot $spectra using 1:4 with lines lw 2 lc rgb '#c03000' title 'surface / input'\n"
              "unset multiplot\n"
              "unset output\n";
    return script;
}

std::string profile_plot_script(const SiteResults& results) {
    // Equivalent-linear runs add the properties they ended with.
    const bool properties = !results.sublayers.empty() && results.sublayers.front().g_gmax.has_value();
    std::string script = png_preamble(properties ? 1700 : 1200, 600);
    // Each quantity as a step over its sublayer's depth range.
    begin_block(script, "sublayers");
    for (const SublayerResult& s : results.sublayers) {
        const double top = s.depth_m - 0.5 * s.thickness_m;
        const double bottom = s.depth_m + 0.5 * s.thickness_m;
        const double g_gmax = s.g_gmax.value_or(0.0), damping = s.damping_percent.value_or(0.0);
        add_row(script, {top, s.vs_m_s, s.max_strain_percent, s.max_stress_kpa, g_gmax, damping});
        add_row(script, {bottom, s.vs_m_s, s.max_strain_percent, s.max_stress_kpa, g_gmax, damping});
    }
    end_block(script);
    begin_block(script, "tops");
    for (const SublayerResult& s : results.sublayers) add_row(script, {s.depth_m - 0.5 * s.thickness_m, s.pga_g});
    end_block(script);
    const double bottom_m =
        results.sublayers.empty() ? 1.0 : results.sublayers.back().depth_m + 0.5 * results.sublayers.back().thickness_m;
    script += multiplot(results, properties ? "1,5" : "1,3");
    script += "set yrange [" + plot_number(bottom_m) + ":0]\n"
              "set offsets 0, graph 0.08, 0, 0\n"
              "unset key\n"
              // Narrow panels: slanted tick labels keep long numbers apart.
              "set xtics rotate by -45 left\n"
              "set ylabel 'depth (m)'\n"
              "set xlabel 'V_s (m/s)'\n"
              "set xrange [0:*]\n"
              "set title 'Shear-wave velocity'\n"
              "plot $sublayers using 2:1 with lines lw 2 lc rgb '#444444' notitle\n"
              "set xlabel 'largest shear strain (%)'\n"
              "set title 'Largest strain'\n"
              "plot $sublayers using 3:1 with lines lw 2 lc rgb '#c03000' notitle\n"
              "set xlabel 'peak acceleration (g)'\n"
              "set title 'PGA'\n"
              "plot $tops using 2:1 with linespoints pt 7 ps 0.6 lw 2 lc rgb '#0060c0' notitle\n";
    if (properties) {
        script += "set xlabel 'G / G_{max}'\n"
                  "set xrange [0:1.05]\n"
                  "set title 'Final G/Gmax'\n"
                  "plot $sublayers using 5:1 with lines lw 2 lc rgb '#208020' notitle\n"
                  "set xlabel 'damping ratio (%)'\n"
                  "set xrange [0:*]\n"
                  "set title 'Final damping'\n"
                  "plot $sublayers using 6:1 with lines lw 2 lc rgb '#806000' notitle\n";
    }
    script += "unset multiplot\n"
              "unset output\n";
    return script;
}

}  // namespace dampmatch_site
