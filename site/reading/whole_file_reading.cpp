#include "reading/whole_file_reading.hpp"

#include <fstream>

#include "reading/input_error.hpp"
#include "reading/utf8_files.hpp"

namespace dampmatch_site {

std::string read_whole_file(const std::string& path, const std::string& kind, std::size_t max_bytes) {
    if (is_directory(path)) throw InputError(located_message(path, 0, "is a directory, not a " + kind));
    std::ifstream file = open_input_file(path, std::ios::binary);
    if (!file) throw InputError(located_message(path, 0, "cannot open the " + kind));
    std::string bytes;
    char chunk[1 << 16];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        // Checked before the append, so that the text never grows past the bound.
        if (static_cast<std::size_t>(file.gcount()) > max_bytes - bytes.size()) {
            throw InputError(located_message(path, 0, "is larger than " + std::to_string(max_bytes >> 20) +
                                                          " MiB, too large for a " + kind));
        }
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) throw InputError(located_message(path, 0, "cannot read the " + kind));
    return bytes;
}

}  // namespace dampmatch_site
