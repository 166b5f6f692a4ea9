#include "path_output.hpp"

#include "common/number_text.hpp"

namespace dampmatch_cli {

void write_path_csv(std::FILE* out, const std::string& header, const std::vector<double>& strains_as_given,
                    const std::vector<dampmatch_site::PathPoint>& path) {
    std::fputs(header.c_str(), out);
    constexpr std::size_t chunk = 1 << 16;
    std::string text;
    text.reserve(chunk + 128);
    for (std::size_t i = 0; i < path.size(); ++i) {
        dampmatch_site::append_number_text(text, strains_as_given[i]);
        text += ',';
        dampmatch_site::append_number_text(text, path[i].stress);
        text += '\n';
        if (text.size() >= chunk) {
            // Standard output that cannot take more ends the run here.
            if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) return;
            text.clear();
        }
    }
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace dampmatch_cli
