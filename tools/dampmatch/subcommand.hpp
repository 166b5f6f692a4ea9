#pragma once
// A subcommand kept in a file of its own: the CLI11 command it added to the
// app, and what runs when it was the one given. Its options live in the
// closure, so the value must outlive the parse.
#include <CLI/CLI.hpp>

#include <functional>

namespace dampmatch_cli {

struct Subcommand {
    CLI::App* command = nullptr;
    std::function<int()> run;
};

}  // namespace dampmatch_cli
