// libFuzzer target: the motion reader on any file, PEER records and columns.
// The first byte chooses the step given with the file (none, or one of three);
// the rest is the file. Whatever the bytes, a motion of finite accelerations
// at a positive step, or InputError; never a crash, and never storage for
// what a header claims beyond what the file holds (the fuzzer's malloc limit
// catches that).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz_file.hpp"
#include "motion/motion_reading.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::optional<double> steps[4] = {std::nullopt, 0.01, 0.005, 1e-300};
    const std::optional<double> dt_s = steps[data[0] % 4];
    const std::string& file = fuzz_file::write("motion.at2", data + 1, size - 1);
    try {
        const dampmatch_site::Motion motion = dampmatch_site::read_motion_file(file, dt_s);
        if (!(motion.dt_s > 0) || !std::isfinite(motion.dt_s) || motion.accel_g.empty()) std::abort();
        for (double a : motion.accel_g) {
            if (!std::isfinite(a)) std::abort();
        }
        if (motion.accel_g.size() > size) std::abort();  // every value takes at least one byte
    } catch (const dampmatch_site::InputError& error) {
        fuzz_file::require_message(error.what(), file);
    }
    return 0;
}
