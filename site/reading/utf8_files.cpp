#include "reading/utf8_files.hpp"

#include <filesystem>
#include <system_error>

namespace dampmatch_site {

std::ifstream open_input_file(const std::string& path, std::ios::openmode mode) {
    return std::ifstream(std::filesystem::u8path(path), mode);
}

std::ofstream open_output_file(const std::string& path, std::ios::openmode mode) {
    return std::ofstream(std::filesystem::u8path(path), mode);
}

bool path_exists(const std::string& path) {
    std::error_code failed;
    return std::filesystem::exists(std::filesystem::u8path(path), failed);
}

bool is_directory(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_directory(std::filesystem::u8path(path), failed);
}

void remove_file(const std::string& path) {
    std::error_code failed;
    std::filesystem::remove(std::filesystem::u8path(path), failed);
}

}  // namespace dampmatch_site
