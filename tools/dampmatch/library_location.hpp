#pragma once
// Where the command finds the model library when --library is not given.
#include <string>
#include <vector>

namespace dampmatch_cli {

// In order: beside the executable, in the library directory of an installed
// tree (bin/../lib), then the build tree the executable was built in.
std::vector<std::string> default_library_candidates();

// The first candidate that exists, or the last one (so the load error names it).
std::string default_library_path();

}  // namespace dampmatch_cli
