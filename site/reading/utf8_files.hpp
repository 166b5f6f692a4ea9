#pragma once
// Files named by UTF-8 paths, which is how the command hands paths around on
// every platform. On Windows a narrow file name would go through the ANSI
// code page and miss names outside it; these open the file by its wide name.
#include <fstream>
#include <string>

namespace dampmatch_site {

std::ifstream open_input_file(const std::string& path, std::ios::openmode mode = std::ios::in);
std::ofstream open_output_file(const std::string& path, std::ios::openmode mode = std::ios::out | std::ios::trunc);

}  // namespace dampmatch_site
