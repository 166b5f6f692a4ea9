#include "plots/plot_script.hpp"

#include "common/number_text.hpp"

namespace dampmatch_site {

std::string png_preamble(int width, int height) {
    return "set terminal pngcairo size " + std::to_string(width) + "," + std::to_string(height) +
           " enhanced font 'DejaVu Sans,11' background rgb 'white'\n"
           "set output\n"
           "set grid lc rgb '#d8d8d8'\n"
           "set key box\n";
}

std::string plot_number(double value) { return number_text(value); }

void begin_block(std::string& script, const char* name) { script += std::string("$") + name + " << EOD\n"; }
void end_block(std::string& script) { script += "EOD\n"; }

void add_row(std::string& script, std::initializer_list<double> values) {
    bool first = true;
    for (double value : values) {
        if (!first) script += ' ';
        script += plot_number(value);
        first = false;
    }
    script += '\n';
}

std::string gnuplot_quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        const bool could_run = c == '\'' || c == '"' || c == '`' || c == '@' || c == '\\' || c == '$';
        quoted += could_run ? '_' : c;
    }
    return quoted + "'";
}

}  // namespace dampmatch_site
