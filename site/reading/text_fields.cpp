#include "reading/text_fields.hpp"

#include <cmath>
#include <cstdlib>

namespace dampmatch_site {

std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        const bool separator = c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!separator) {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

std::optional<double> parse_number(const std::string& field) {
    if (field.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    if (end != field.c_str() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace dampmatch_site
