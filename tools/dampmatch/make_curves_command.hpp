#pragma once
// `dampmatch make-curves`: write a curve set file the other subcommands, and
// a host, read like any other.
#include <CLI/CLI.hpp>

#include "subcommand.hpp"

namespace dampmatch_cli {

Subcommand add_make_curves_command(CLI::App& app);

}  // namespace dampmatch_cli
