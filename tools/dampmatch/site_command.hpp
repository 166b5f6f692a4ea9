#pragma once
// `dampmatch site`: a one-dimensional site-response analysis of a profile
// under a motion, through the model library's entry points.
#include <CLI/CLI.hpp>

#include "subcommand.hpp"

namespace dampmatch_cli {

Subcommand add_site_command(CLI::App& app);

}  // namespace dampmatch_cli
