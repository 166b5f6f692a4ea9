#pragma once
// `dampmatch --version`: the project version and the model library the
// command loads by default, so that a bug report says which build ran.
#include <CLI/CLI.hpp>

#include <string>

namespace dampmatch_cli {

void add_version_flag(CLI::App& app);

// "dampmatch 0.1.0" and a line naming the library (its file, where the
// default is a link to it) or why it cannot be loaded.
std::string version_text();

}  // namespace dampmatch_cli
