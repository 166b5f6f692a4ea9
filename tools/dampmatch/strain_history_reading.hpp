#pragma once
// Reading a strain history for `drive`.
#include <string>
#include <vector>

namespace dampmatch_cli {

// One decimal strain a line, or time,strain pairs (the strain is the second
// field); one header line, blank lines and '#' lines are skipped. Throws
// dampmatch_site::InputError naming the file, the line and the value for anything else.
std::vector<double> read_strain_history(const std::string& path);

}  // namespace dampmatch_cli
