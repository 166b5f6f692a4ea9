#include "reading/utf8_files.hpp"

#include <filesystem>

namespace dampmatch_site {

std::ifstream open_input_file(const std::string& path, std::ios::openmode mode) {
    return std::ifstream(std::filesystem::u8path(path), mode);
}

std::ofstream open_output_file(const std::string& path, std::ios::openmode mode) {
    return std::ofstream(std::filesystem::u8path(path), mode);
}

}  // namespace dampmatch_site
