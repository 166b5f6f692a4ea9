#pragma once
// Files named by UTF-8 paths, which is how the command hands paths around on
// every platform. On Windows a narrow file name would go through the ANSI
// code page and miss names outside it; these open the file by its wide name.
#include <fstream>
#include <string>

namespace dampmatch_site {

std::ifstream open_input_file(const std::string& path, std::ios::openmode mode = std::ios::in);
std::ofstream open_output_file(const std::string& path, std::ios::openmode mode = std::ios::out | std::ios::trunc);

// False where the path cannot be looked at, as for one that does not exist.
bool path_exists(const std::string& path);
bool is_directory(const std::string& path);

// Removes the file if it is there; says nothing when it cannot.
void remove_file(const std::string& path);

}  // namespace dampmatch_site
