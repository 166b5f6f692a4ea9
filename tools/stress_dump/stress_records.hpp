#pragma once
// Every trial stress of the comparison strain paths, as a text file with the
// exact bits of each double, so that two builds can be compared to the last
// bit (see stress_dump.cpp).
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "strain_paths.hpp"

namespace dampmatch {

struct StressRecord {
    std::string path;
    int step = 0;
    int trial = 0;
    double strain = 0.0;
    double stress = 0.0;
    std::int32_t branch_changed = 0;
};

// Drives one layer of the example curve set along each path.
std::vector<StressRecord> run_strain_paths(const ModelLibrary& library, double gmax,
                                           const std::vector<StrainPath>& paths);

// One line per record: path, step, trial, strain and stress as the 16 hex
// digits of their bits, branch_changed.
void write_stress_records(std::FILE* out, const std::vector<StressRecord>& records);
std::vector<StressRecord> read_stress_records(std::istream& in);

}  // namespace dampmatch
