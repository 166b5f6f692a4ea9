#include "path_output.hpp"

#include <charconv>

namespace dampmatch_cli {

void write_path_csv(std::FILE* out, const std::string& header, const std::vector<double>& strains_as_given,
                    const std::vector<dampmatch_site::PathPoint>& path) {
    std::fputs(header.c_str(), out);
    constexpr std::size_t chunk = 1 << 16;
    constexpr std::size_t longest_line = 2 * 32 + 2;
    std::vector<char> buffer(chunk + longest_line);
    std::size_t used = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char* at = buffer.data() + used;
        char* const end = buffer.data() + buffer.size();
        at = std::to_chars(at, end, strains_as_given[i]).ptr;
        *at++ = ',';
        at = std::to_chars(at, end, path[i].stress).ptr;
        *at++ = '\n';
        used = static_cast<std::size_t>(at - buffer.data());
        if (used >= chunk) {
            // Standard output that cannot take more ends the run here.
            if (std::fwrite(buffer.data(), 1, used, out) != used) return;
            used = 0;
        }
    }
    std::fwrite(buffer.data(), 1, used, out);
}

std::string shortest(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace dampmatch_cli
