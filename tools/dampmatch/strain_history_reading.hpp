#pragma once
// Reading a strain history for `drive`.
#include <string>
#include <vector>

namespace dampmatch_cli {

struct StrainHistory {
    std::vector<double> strains;  // as the file gives them, in its unit
    int largest_line = 0;         // the line of the largest absolute strain
    std::string header_unit;      // the strain column's unit from its header name ("%"), or empty
};

// One strain a line, or time,strain pairs (the strain is the second field), or
// columns whose header names the strain column ("strain (%)", either order);
// read by read_table_file, so spreadsheet exports are taken as they come.
// Throws dampmatch_site::InputError naming the file, the line and the value
// for anything else.
StrainHistory read_strain_history(const std::string& path);

}  // namespace dampmatch_cli
