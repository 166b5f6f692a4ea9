#include "curve_plots.hpp"

#include <cstdio>

namespace dampmatch_cli {
namespace {

// Every script starts alike: a PNG on standard output, never a named file.
std::string png_preamble(int width, int height) {
    return "set terminal pngcairo size " + std::to_string(width) + "," + std::to_string(height) +
           " enhanced font 'DejaVu Sans,11' background rgb 'white'\n"
           "set output\n"
           "set grid lc rgb '#d8d8d8'\n"
           "set key box opaque\n";
}

std::string number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void begin_block(std::string& script, const char* name) { script += std::string("$") + name + " << EOD\n"; }
void end_block(std::string& script) { script += "EOD\n"; }

void add_row(std::string& script, std::initializer_list<double> values) {
    bool first = true;
    for (double value : values) {
        if (!first) script += ' ';
        script += number(value);
        first = false;
    }
    script += '\n';
}

// A gnuplot string literal showing the text as it is: quotes doubled, and no
// enhanced-text markup where it is used.
std::string quoted(const std::string& text) {
    std::string literal = "'";
    for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

}  // namespace

std::string curves_plot_script(const std::string& title, const std::vector<dampmatch_site::CurveRow>& rows,
                               const std::vector<CurveComparison>& compared) {
    std::string script = png_preamble(1200, 520);
    begin_block(script, "table");
    for (const dampmatch_site::CurveRow& row : rows) add_row(script, {row.strain_percent, row.ratio, row.damping_percent});
    end_block(script);
    begin_block(script, "compared");
    for (const CurveComparison& point : compared) {
        add_row(script, {point.strain_percent, point.target_ratio, point.model_ratio, point.target_damping_percent,
                         point.model_damping_percent});
    }
    end_block(script);
    script +=
        "set multiplot layout 1,2" +
        (title.empty() ? std::string() : " title " + quoted(title) + " noenhanced") +
        "\n"
        "set logscale x\n"
        "set format x '10^{%L}'\n"
        "set xlabel 'shear strain (%)'\n"
        "set key bottom left\n"
        "set ylabel 'G/G_{max}'\n"
        "set yrange [0:1.05]\n"
        "set title 'Modulus reduction'\n"
        "plot $compared using 1:3 with linespoints pt 6 ps 0.6 lw 2 lc rgb '#0060c0' title 'model (measured loops)', \\\n"
        "     $compared using 1:2 with lines dt 2 lw 1.5 lc rgb '#222222' title 'target (log-strain interpolation)', \\\n"
        "     $table using 1:2 with points pt 7 ps 1.2 lc rgb '#222222' title 'target (table)'\n"
        "set key top left\n"
        "set ylabel 'damping ratio (%)'\n"
        "set yrange [0:*]\n"
        "set title 'Damping'\n"
        "plot $compared using 1:5 with linespoints pt 6 ps 0.6 lw 2 lc rgb '#c03000' title 'model (measured loops)', \\\n"
        "     $compared using 1:4 with lines dt 2 lw 1.5 lc rgb '#222222' title 'target (log-strain interpolation)', \\\n"
        "     $table using 1:3 with points pt 7 ps 1.2 lc rgb '#222222' title 'target (table)'\n"
        "unset multiplot\n"
        "unset output\n";
    return script;
}

std::string loops_plot_script(const std::string& title, const std::vector<LoopMeasurement>& loops,
                              const std::vector<PathPoint>& backbone, double gmax) {
    std::string script = png_preamble(900, 700);
    begin_block(script, "backbone");
    for (const PathPoint& point : backbone) add_row(script, {point.strain * 100, point.stress});
    end_block(script);
    begin_block(script, "loops");
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (i > 0) script += "\n\n";
        for (const PathPoint& point : loops[i].loop) add_row(script, {point.strain * 100, point.stress});
    }
    end_block(script);
    script += "set xlabel 'shear strain (%)'\n";
    script += gmax == 1 ? "set ylabel 'shear stress / G_{max}'\n" : "set ylabel 'shear stress'\n";
    script += "set key top left\n";
    script += "set xzeroaxis lt -1\nset yzeroaxis lt -1\n";
    script += title.empty() ? "set title 'Hysteresis loops and backbone'\n"
                            : "set title " + quoted("Hysteresis loops and backbone: " + title) + " noenhanced\n";
    script += "plot $backbone using 1:2 with lines dt 2 lw 2 lc rgb '#444444' title 'backbone'";
    static const char* const colours[] = {"#0060c0", "#c03000", "#008040", "#8000a0", "#c08000", "#00a0a0"};
    for (std::size_t i = 0; i < loops.size(); ++i) {
        char title[64];
        std::snprintf(title, sizeof title, "%.4g %%", loops[i].amplitude * 100);
        script += ", \\\n     $loops index " + std::to_string(i) + " using 1:2 with lines lw 2 lc rgb '" + colours[i % 6] +
                  "' title '" + title + "'";
    }
    script += "\nunset output\n";
    return script;
}

}  // namespace dampmatch_cli
