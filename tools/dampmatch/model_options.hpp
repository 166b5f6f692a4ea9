#pragma once
// What the subcommands share: the curve-set argument, the model library and
// its gmax, exit statuses, and values printed so that they read back as the
// same double.
#include <CLI/CLI.hpp>

#include <string>

#include "curve_sets/curve_set_reading.hpp"
#include "dampmatch/model_host.hpp"

namespace dampmatch_cli {

constexpr int exit_check_errors = 1;
constexpr int exit_input_error = 2;

struct ModelOptions {
    std::string library;
    double gmax = 1;
};

void add_curve_file(CLI::App& command, std::string& file);
void add_model_options(CLI::App& command, ModelOptions& options);

// The built-in example when file is empty.
dampmatch_site::CurveSetInput load_curve_set(const std::string& file);

// Throws InputError naming the library, or --gmax.
dampmatch::ModelLibrary open_library(const ModelOptions& options);

// The path open_library loads: --library, or the default.
std::string library_path(const std::string& option);

std::string exact(double value);

}  // namespace dampmatch_cli
