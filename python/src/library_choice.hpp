#pragma once
// Which model library the package loads, and loading it as the command does.
#include <optional>
#include <string>

#include "dampmatch/model_host.hpp"

namespace dampmatch_python {

// The library of the installed tree the module is part of, else the build
// tree's.
std::string default_library_path();

// `library`, or the default. Throws InputError naming the path when it cannot
// be loaded or lacks an entry point.
dampmatch::ModelLibrary open_model_library(const std::optional<std::string>& library);

std::string chosen_library_path(const std::optional<std::string>& library);

}  // namespace dampmatch_python
