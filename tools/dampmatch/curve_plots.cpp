#include "curve_plots.hpp"

#include <cmath>
#include <cstdio>

#include "plots/plot_script.hpp"
#include "reading/table_reading.hpp"

namespace dampmatch_cli {

using dampmatch_site::add_row;
using dampmatch_site::begin_block;
using dampmatch_site::end_block;
using dampmatch_site::png_preamble;

namespace {

// A file name or a model's description as a gnuplot title, whole and wrapped
// to the picture; quoting keeps it text.
std::string plot_title(const std::string& text, int width_px) {
    return dampmatch_site::gnuplot_title(text, dampmatch_site::title_chars(width_px));
}

}  // namespace

std::string curves_plot_script(const std::vector<dampmatch_site::CurveRow>& rows, const std::vector<dampmatch_site::CurveComparison>& compared,
                               const std::string& source) {
    std::string script = png_preamble(1200, 560);
    double largest_ratio = 1;
    double largest_damping = 1;
    begin_block(script, "table");
    for (const dampmatch_site::CurveRow& row : rows) {
        add_row(script, {row.strain_percent, row.ratio, row.damping_percent});
        largest_ratio = std::fmax(largest_ratio, row.ratio);
        largest_damping = std::fmax(largest_damping, row.damping_percent);
    }
    end_block(script);
    begin_block(script, "compared");
    for (const dampmatch_site::CurveComparison& point : compared) {
        add_row(script, {point.strain_percent, point.target_ratio, point.model_ratio, point.target_damping_percent,
                         point.model_damping_percent});
        if (std::isfinite(point.model_ratio)) largest_ratio = std::fmax(largest_ratio, point.model_ratio);
        if (std::isfinite(point.model_damping_percent)) {
            largest_damping = std::fmax(largest_damping, point.model_damping_percent);
        }
    }
    end_block(script);
    script += "set multiplot layout 1,2 title " + plot_title(source, 1200) + " noenhanced\n";
    // Keys below the panels, never over a curve; ranges with headroom.
    script +=
        "set key bmargin center horizontal maxrows 2 noopaque\n"
        "set bmargin 7\n"
        "set logscale x\n"
        "set format x '10^{%L}'\n"
        "set xlabel 'shear strain (%)'\n"
        "set ylabel 'G/G_{max}'\n";
    script += "set yrange [0:" + dampmatch_site::plot_number(largest_ratio * 1.1) + "]\n";
    script +=
        "set title 'Modulus reduction'\n"
        "plot $compared using 1:3 with linespoints pt 6 ps 0.6 lw 2 lc rgb '#0060c0' title 'model (measured loops)', \\\n"
        "     $compared using 1:2 with lines dt 2 lw 1.5 lc rgb '#222222' title 'target (log-strain interpolation)', \\\n"
        "     $table using 1:2 with points pt 7 ps 1.2 lc rgb '#222222' title 'target (table)'\n"
        "set ylabel 'damping ratio (%)'\n";
    script += "set yrange [0:" + dampmatch_site::plot_number(largest_damping * 1.15) + "]\n";
    script +=
        "set title 'Damping'\n"
        "plot $compared using 1:5 with linespoints pt 6 ps 0.6 lw 2 lc rgb '#c03000' title 'model (measured loops)', \\\n"
        "     $compared using 1:4 with lines dt 2 lw 1.5 lc rgb '#222222' title 'target (log-strain interpolation)', \\\n"
        "     $table using 1:3 with points pt 7 ps 1.2 lc rgb '#222222' title 'target (table)'\n"
        "unset multiplot\n"
        "unset output\n";
    return script;
}

std::string loops_plot_script(const std::vector<dampmatch_site::LoopMeasurement>& loops, const std::vector<dampmatch_site::PathPoint>& backbone,
                              double gmax, const std::string& source) {
    // Both axes in one unit, so that a slope read off the plot is G/Gmax:
    // stress / Gmax in percent like the strain, or stress in gmax's unit.
    const bool normalized = gmax == 1;
    const double stress_scale = normalized ? 100 : 1;
    std::string script = png_preamble(1000, 700);
    begin_block(script, "backbone");
    for (const dampmatch_site::PathPoint& point : backbone) add_row(script, {point.strain * 100, point.stress * stress_scale});
    end_block(script);
    begin_block(script, "loops");
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (i > 0) script += "\n\n";
        for (const dampmatch_site::PathPoint& point : loops[i].loop) add_row(script, {point.strain * 100, point.stress * stress_scale});
    }
    end_block(script);
    // The tips of each loop as marks, so that a loop too small to see as a
    // line still shows where it is.
    begin_block(script, "tips");
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (i > 0) script += "\n\n";
        add_row(script, {loops[i].amplitude * 100, loops[i].tip_stress * stress_scale});
        add_row(script, {-loops[i].amplitude * 100, -loops[i].tip_stress * stress_scale});
    }
    end_block(script);
    script += "set xlabel 'shear strain (%)'\n";
    script += normalized ? "set ylabel 'shear stress / G_{max} (%)'\n"
                         : "set ylabel 'shear stress (unit of G_{max}, e.g. kPa)'\n";
    script += "set key outside right top vertical noopaque\n";
    script += "set offsets graph 0.05, graph 0.05, graph 0.08, graph 0.08\n";
    script += "set xzeroaxis lt -1\nset yzeroaxis lt -1\n";
    script += "set title " + plot_title("Hysteresis loops and backbone: " + source, 1000) + " noenhanced\n";
    script += "plot $backbone using 1:2 with lines dt 2 lw 1.5 lc rgb '#444444' title 'backbone'";
    static const char* const colours[] = {"#0060c0", "#c03000", "#008040", "#8000a0", "#c08000", "#00a0a0",
                                          "#e0208a", "#5a3a1a", "#1a1a8a", "#7a9a00", "#ff6a00", "#808080"};
    constexpr std::size_t distinct = sizeof colours / sizeof colours[0];
    for (std::size_t i = 0; i < loops.size(); ++i) {
        char title[64];
        std::snprintf(title, sizeof title, "%.4g %%", loops[i].amplitude * 100);
        const std::string colour = colours[i % distinct];
        const std::string dash = std::to_string(i % 4 + 1);
        script += ", \\\n     $loops index " + std::to_string(i) + " using 1:2 with lines lw 2.5 dt " + dash +
                  " lc rgb '" + colour + "' title '" + title + "'";
        script += ", \\\n     $tips index " + std::to_string(i) + " using 1:2 with points pt 7 ps 1.2 lc rgb '" +
                  colour + "' notitle";
    }
    script += "\nunset output\n";
    return script;
}

}  // namespace dampmatch_cli
