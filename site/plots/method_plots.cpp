#include "plots/method_plots.hpp"

#include <cstdio>

#include "plots/plot_script.hpp"
#include "plots/result_plots.hpp"
#include "spectra/surface_spectra.hpp"

namespace dampmatch_site {

std::string amplification_plot_script(const SiteResults& results) {
    const Amplification& a = results.amplification;
    const bool theory = !a.theory.empty();
    std::string script = png_preamble(1200, 600);
    // Where the input carries next to nothing the ratio is left out, a gap
    // in the line; the theory is drawn throughout.
    const std::vector<char> drawn = input_carries_energy(a);
    begin_block(script, "amplification");
    for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) {
        if (drawn[i]) {
            add_row(script, {a.frequency_hz[i], a.ratio[i]});
        } else if (i > 0 && drawn[i - 1]) {
            script += '\n';
        }
    }
    end_block(script);
    if (theory) {
        begin_block(script, "theory");
        for (std::size_t i = 0; i < a.frequency_hz.size(); ++i) add_row(script, {a.frequency_hz[i], a.theory[i]});
        end_block(script);
    }
    script += "set title " + gnuplot_quoted(run_title(results)) + " noenhanced font ',12'\n"
              "set logscale x\n"
              // To the highest frequency the sublayers resolve, max_frequency.
              "set xrange [" + plot_number(a.frequency_hz.front()) + ":" + plot_number(a.frequency_hz.back()) + "]\n"
              "set xlabel 'frequency (Hz)'\n"
              "set ylabel 'surface / input Fourier amplitude'\n"
              "set yrange [0:*]\n"
              "set key top left\n"
              "plot $amplification using 1:2 with lines lw 2 lc rgb '#0060c0' "
              "title 'surface / input, Konno-Ohmachi b = 40 (where the input reaches 1 % of its peak)'";
    if (theory) script += ", \\\n     $theory using 1:2 with lines lw 1.5 dt 2 lc rgb '#444444' title 'theory'";
    script += "\nunset output\n";
    return script;
}

std::string loops_plot_script(const SiteResults& results) {
    const StressStrainPath& path = *results.loops;
    std::string script = png_preamble(900, 700);
    begin_block(script, "path");
    for (std::size_t k = 0; k < path.strain_percent.size(); ++k) add_row(script, {path.strain_percent[k], path.stress_kpa[k]});
    end_block(script);
    char depth[64];
    std::snprintf(depth, sizeof depth, "Stress-strain path of the sublayer at %.2f m", path.depth_m);
    script += "set multiplot layout 1,1 title " + gnuplot_quoted(run_title(results)) + " noenhanced font ',12'\n"
              "set title " + gnuplot_quoted(depth) + "\n"
              "set xlabel 'shear strain (%)'\n"
              "set ylabel 'shear stress (kPa)'\n"
              "unset key\n"
              "plot $path using 1:2 with lines lw 1 lc rgb '#0060c0' notitle\n"
              "unset multiplot\n"
              "unset output\n";
    return script;
}

}  // namespace dampmatch_site
