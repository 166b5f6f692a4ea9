#include "make_curves_command.hpp"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "curve_model_options.hpp"
#include "model_options.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_cli {
namespace {

struct MakeCurvesOptions {
    CurveModelOptions model;
    std::string out;
};

std::string curve_set_csv(const dampmatch_site::CurveSetInput& input) {
    std::ostringstream csv;
    csv << "strain_percent,g_gmax,damping_percent\n";
    for (const dampmatch_site::CurveRow& row : input.rows) {
        csv << exact(row.strain_percent) << ',' << exact(row.ratio) << ',' << exact(row.damping_percent) << '\n';
    }
    return csv.str();
}

int run_make_curves(const MakeCurvesOptions& options) {
    const std::string csv = curve_set_csv(model_curve_set(options.model));
    if (options.out.empty()) {
        std::fputs(csv.c_str(), stdout);
        return 0;
    }
    std::ofstream file(options.out, std::ios::binary);
    file << csv;
    file.close();
    if (!file) throw dampmatch_site::InputError(dampmatch_site::located_message(options.out, 0, "cannot be written"));
    return 0;
}

}  // namespace

Subcommand add_make_curves_command(CLI::App& app) {
    auto options = std::make_shared<MakeCurvesOptions>();
    CLI::App* command = app.add_subcommand(
        "make-curves", "Write the curve set of a published model of modulus reduction and damping as a CSV file");
    add_curve_model_options(*command, options->model);
    command->add_option("--out", options->out, "Write the CSV into FILE instead of standard output")
        ->type_name("FILE");
    command->footer(
        "darendeli (Darendeli 2001): --plasticity-index PI --mean-stress KPA [--ocr OCR] [--frequency HZ] "
        "[--cycles N]. menq (Menq 2003): --uniformity CU --d50 MM --mean-stress KPA [--cycles N]. "
        "G/Gmax = 1/(1 + (strain/ref)^a), damping = b (G/Gmax)^0.1 Dmasing + Dmin, at the 15 strains of "
        "--strains or of the built-in example. The same --model options take the place of FILE in check, "
        "curves and loops.\nWrites strain_percent,g_gmax,damping_percent, 15 rows, values in full precision.\n");
    return {command, [options] { return run_make_curves(*options); }};
}

}  // namespace dampmatch_cli
