#include "motion/motion_reading.hpp"

#include <algorithm>
#include <cmath>

#include "common/number_text.hpp"
#include "motion/motion_checks.hpp"
#include "motion/motion_file_parts.hpp"
#include "reading/input_error.hpp"
#include "reading/table_reading.hpp"
#include "reading/text_encoding.hpp"
#include "reading/whole_file_reading.hpp"

namespace dampmatch_site {
namespace {

// Two steps closer than this (relative) are the same step.
constexpr double step_tolerance = 1e-6;

// Beyond any motion a user records (10^7 samples take about 120 MB as text).
constexpr std::size_t max_motion_file_bytes = std::size_t{256} << 20;

std::string file_name(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string quoted_excerpt(std::string_view text) { return "'" + printable(text) + "'"; }

Motion read_motion_file(const std::string& path, const MotionFileOptions& options) {
    if (options.dt_s) require_motion_step(*options.dt_s, located_message(path, 0, options.dt_option));
    const std::string bytes = read_whole_file(path, "motion file", max_motion_file_bytes);
    require_text(path, bytes);  // PEER records too: a NUL byte is never part of one
    MotionRead read = is_peer_record(bytes) ? read_peer_record(path, bytes, options)
                                            : read_column_motion(path, bytes, options);
    Motion& motion = read.motion;
    if (options.dt_s && std::abs(*options.dt_s - motion.dt_s) > step_tolerance * motion.dt_s) {
        throw InputError(located_message(path, 0, "time step " + options.dt_option + " " + number_text(*options.dt_s) +
                                                      " disagrees with the file's step of " +
                                                      number_text(motion.dt_s) + " s"));
    }
    // One sample has no duration: no step to integrate over, no spectrum.
    if (motion.accel_g.size() < 2) {
        throw InputError(located_message(path, 0, "holds one acceleration; a motion needs two or more"));
    }
    require_plausible_accelerations(motion, path, {read.units_stated, options.units_option});
    motion.name = file_name(path);
    return std::move(motion);
}

Motion read_motion_file(const std::string& path, std::optional<double> dt_s) {
    MotionFileOptions options;
    options.dt_s = dt_s;
    return read_motion_file(path, options);
}

void scale_to_pga(Motion& motion, double pga_g) {
    if (!(pga_g > 0 && std::isfinite(pga_g)))
        throw InputError("--scale-pga " + number_text(pga_g) + ": the peak must be a positive acceleration in g");
    const double peak = peak_abs(motion.accel_g);
    if (peak == 0) throw InputError(motion.name + ": every acceleration is zero, so no scale gives a peak of " +
                                    number_text(pga_g) + " g");
    const double factor = pga_g / peak;
    for (double& a : motion.accel_g) a *= factor;
    motion.scale *= factor;
}

double peak_abs(const std::vector<double>& values) {
    double peak = 0;
    for (double v : values) peak = std::max(peak, std::abs(v));
    return peak;
}

}  // namespace dampmatch_site
