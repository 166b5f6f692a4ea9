// libFuzzer target: the curve-set reader on any file. Whatever the bytes, it
// returns a curve set, with its problems listed, or throws InputError; it
// never crashes, and a set without problems has its 45 values, or at least two
// rows when any row count is asked for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "curve_sets/curve_set_reading.hpp"
#include "fuzz_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& file = fuzz_file::write("curve_set.csv", data, size);
    for (dampmatch_site::RowCount count : {dampmatch_site::RowCount::curve_set, dampmatch_site::RowCount::any}) {
        try {
            const dampmatch_site::CurveSetInput input = dampmatch_site::read_curve_set_file(file, count);
            for (const dampmatch_site::ReadProblem& problem : input.problems) {
                if (problem.line < 0) std::abort();
                fuzz_file::require_message(problem.what + " " + file, file);
            }
            if (!input.problems.empty()) continue;
            if (count == dampmatch_site::RowCount::curve_set) {
                if (dampmatch_site::input_values(input).size() != dampmatch_site::curve_values) std::abort();
            } else if (input.rows.size() < 2) {
                std::abort();
            }
            for (const dampmatch_site::CurveRow& row : input.rows) {
                if (!std::isfinite(row.strain_percent) || !std::isfinite(row.ratio) ||
                    !std::isfinite(row.damping_percent))
                    std::abort();
            }
        } catch (const dampmatch_site::InputError& error) {
            fuzz_file::require_message(error.what(), file);
        }
    }
    return 0;
}
