#pragma once
// Splitting the lines of PEER records into numeric fields.
#include <optional>
#include <string>
#include <vector>

namespace dampmatch_site {

// Fields of one line, separated by commas, semicolons or white space.
std::vector<std::string> split_fields(const std::string& line);

// The number a whole field spells, or nothing: "1.5x", "nan" and "inf" are
// not numbers here.
std::optional<double> parse_number(const std::string& field);

}  // namespace dampmatch_site
