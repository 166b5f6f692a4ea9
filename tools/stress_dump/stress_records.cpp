#include "stress_records.hpp"

#include <cinttypes>
#include <cstring>
#include <sstream>

namespace dampmatch {
namespace {

std::uint64_t bits_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double double_of(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

std::vector<StressRecord> run_strain_paths(const ModelLibrary& library, double gmax,
                                           const std::vector<StrainPath>& paths) {
    std::vector<StressRecord> records;
    for (const StrainPath& path : paths) {
        HostLayer layer = create_layer(library, gmax, example_curve_set());
        for (std::size_t step = 0; step < path.steps.size(); ++step) {
            const std::vector<double>& trials = path.steps[step].trials;
            for (std::size_t i = 0; i < trials.size(); ++i) {
                if (i > 0) discard(library, layer);
                const TrialResult result = trial(library, layer, trials[i]);
                records.push_back({path.name, static_cast<int>(step), static_cast<int>(i), trials[i],
                                   result.stress, result.branch_changed});
            }
            accept(library, layer);
        }
        release_layer(library, layer);
    }
    return records;
}

void write_stress_records(std::FILE* out, const std::vector<StressRecord>& records) {
    for (const StressRecord& record : records) {
        std::fprintf(out, "%s %d %d %016" PRIx64 " %016" PRIx64 " %d\n", record.path.c_str(), record.step,
                     record.trial, bits_of(record.strain), bits_of(record.stress),
                     static_cast<int>(record.branch_changed));
    }
}

std::vector<StressRecord> read_stress_records(std::istream& in) {
    std::vector<StressRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StressRecord record;
        std::string strain_bits;
        std::string stress_bits;
        if (!(fields >> record.path >> record.step >> record.trial >> strain_bits >> stress_bits >>
              record.branch_changed)) {
            continue;
        }
        record.strain = double_of(std::stoull(strain_bits, nullptr, 16));
        record.stress = double_of(std::stoull(stress_bits, nullptr, 16));
        records.push_back(record);
    }
    return records;
}

}  // namespace dampmatch
