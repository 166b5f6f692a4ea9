#include "reading/input_error.hpp"

namespace dampmatch_site {

std::string located_message(const std::string& file, int line, const std::string& what) {
    if (line == 0) return file + ": " + what;
    return file + ":" + std::to_string(line) + ": " + what;
}

}  // namespace dampmatch_site
