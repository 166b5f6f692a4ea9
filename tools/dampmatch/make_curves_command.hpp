#pragma once
// `dampmatch make-curves`: the 15-row curve set the library takes, made from
// a source of curves (a lab table of any length, --from; a published model,
// --model).
#include <CLI/CLI.hpp>

#include "subcommand.hpp"

namespace dampmatch_cli {

Subcommand add_make_curves_command(CLI::App& app);

}  // namespace dampmatch_cli
