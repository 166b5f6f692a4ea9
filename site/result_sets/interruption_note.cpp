#include "result_sets/interruption_note.hpp"

#include <filesystem>
#include <system_error>

#include "common/terminal_text.hpp"

namespace dampmatch_site {

std::string interruption_note(const std::string& path) {
    if (path.empty()) return "nothing is written";
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::u8path(path), failed);
    const std::string shown = terminal_text(path);
    const bool empty = std::filesystem::is_directory(status) && std::filesystem::is_empty(path, failed);
    if (std::filesystem::is_directory(status) && !empty) return "the previous results in " + shown + " are kept";
    if (std::filesystem::exists(status) && !empty) return "the previous " + shown + " is kept";
    return "nothing is written to " + shown;
}

}  // namespace dampmatch_site
