#include "strain_history_reading.hpp"

#include <fstream>
#include <optional>

#include "reading/input_error.hpp"
#include "reading/text_fields.hpp"
#include "reading/utf8_files.hpp"

namespace dampmatch_cli {

std::vector<double> read_strain_history(const std::string& path) {
    std::ifstream file = dampmatch_site::open_input_file(path);
    if (!file) throw dampmatch_site::InputError(dampmatch_site::located_message(path, 0, "cannot open the strain history file"));
    std::vector<double> strains;
    std::string text;
    bool header_possible = true;
    for (int line = 1; std::getline(file, text); ++line) {
        if (dampmatch_site::is_blank_or_comment(text)) continue;
        const std::vector<std::string> fields = dampmatch_site::split_fields(text);
        const bool first = header_possible;
        header_possible = false;
        if (fields.size() > 2) {
            throw dampmatch_site::InputError(dampmatch_site::located_message(path, line, "'" + text + "' has " + std::to_string(fields.size()) +
                                                             " fields, expected a strain or time,strain"));
        }
        const std::string* bad = nullptr;
        int numbers = 0;
        for (const std::string& field : fields) {
            if (dampmatch_site::parse_number(field)) {
                ++numbers;
            } else if (!bad) {
                bad = &field;
            }
        }
        if (!bad) {
            strains.push_back(*dampmatch_site::parse_number(fields.back()));
            continue;
        }
        if (first && numbers == 0) continue;  // a header line
        throw dampmatch_site::InputError(dampmatch_site::located_message(path, line, "'" + *bad + "' is not a number"));
    }
    if (strains.empty()) throw dampmatch_site::InputError(dampmatch_site::located_message(path, 0, "no strains in the strain history"));
    return strains;
}

}  // namespace dampmatch_cli
