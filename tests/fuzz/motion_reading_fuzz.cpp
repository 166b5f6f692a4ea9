// libFuzzer target: the motion reader on any file, PEER records and columns.
// The first byte chooses the step given with the file (none, or one of three)
// and the units (none, or one of three); the rest is the file. Whatever the
// bytes, a motion of finite accelerations, not all zero, at a positive step
// within the bounds the analysis sizes its arrays after, or InputError; never
// a crash, and never storage for what a header claims beyond what the file
// holds (the fuzzer's malloc limit catches that).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz_file.hpp"
#include "motion/motion_checks.hpp"
#include "motion/motion_reading.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::optional<double> steps[4] = {std::nullopt, 0.01, 0.005, 1e-300};
    static const std::optional<dampmatch_site::AccelerationUnit> units[4] = {
        std::nullopt, dampmatch_site::AccelerationUnit::g, dampmatch_site::AccelerationUnit::m_s2,
        dampmatch_site::AccelerationUnit::cm_s2};
    dampmatch_site::MotionFileOptions options;
    options.dt_s = steps[data[0] % 4];
    options.units = units[(data[0] / 4) % 4];
    const std::string& file = fuzz_file::write("motion.at2", data + 1, size - 1);
    try {
        const dampmatch_site::Motion motion = dampmatch_site::read_motion_file(file, options);
        if (!(motion.dt_s >= dampmatch_site::min_motion_step_s && motion.dt_s <= dampmatch_site::max_motion_step_s)) {
            std::abort();
        }
        if (motion.accel_g.size() < 2) std::abort();
        for (double a : motion.accel_g) {
            if (!std::isfinite(a)) std::abort();
        }
        if (!(dampmatch_site::peak_abs(motion.accel_g) > 0)) std::abort();
        for (const std::string& warning : motion.warnings) fuzz_file::require_message(warning, file);
        if (motion.accel_g.size() > size) std::abort();  // every value takes at least one byte
    } catch (const dampmatch_site::InputError& error) {
        fuzz_file::require_message(error.what(), file);
    }
    return 0;
}
