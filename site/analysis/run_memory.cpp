#include "analysis/run_memory.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "common/number_text.hpp"
#include "profile/sublayers.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

#if !defined(_WIN32)
// The first number of a file, as /proc and /sys give them; nothing for
// "max" or a file that is not there.
std::optional<double> number_in_file(const std::string& path) {
    std::ifstream file(path);
    double value = 0;
    if (!(file >> value)) return std::nullopt;
    return value;
}

// MemAvailable of /proc/meminfo, in bytes.
std::optional<double> memory_available() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        double kib = 0;
        if (std::sscanf(line.c_str(), "MemAvailable: %lf kB", &kib) == 1) return kib * 1024;
    }
    return std::nullopt;
}

// The limit of this process's control group (version 2) less its use.
std::optional<double> control_group_room() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const std::optional<double> limit = number_in_file(folder + "/memory.max");
        const std::optional<double> used = number_in_file(folder + "/memory.current");
        if (limit && used) return std::max(0.0, *limit - *used);
    }
    return std::nullopt;
}

// RLIMIT_AS less the address space this process already has.
std::optional<double> address_space_room() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const std::optional<double> pages = number_in_file("/proc/self/statm");
    const double size = pages ? *pages * static_cast<double>(sysconf(_SC_PAGESIZE)) : 0.0;
    return std::max(0.0, static_cast<double>(limit.rlim_cur) - size);
}
#endif

}  // namespace

MemoryNeed run_memory_need(const Profile& profile, const Motion& motion, const std::string& method,
                           std::size_t output_depths, std::size_t threads) {
    const double samples = static_cast<double>(motion.accel_g.size());
    double sublayers = 0;
    for (const ProfileLayer& layer : profile.layers) sublayers += sublayer_count(layer, profile.discretization);
    // The steps a sample of the nonlinear method: a tenth of a period of
    // max_frequency each, as run_nonlinear steps.
    const double steps_a_sample =
        method == "nonlinear"
            ? std::max(1.0, std::ceil(motion.dt_s * 10 * profile.discretization.max_frequency_hz * (1 - 1e-12)))
            : 1.0;
    MemoryNeed need;
    need.depths_bytes =
        static_cast<double>(output_depths) * samples * (history_bytes_a_sample + steps_a_sample * path_bytes_a_step);
    // The surface's histories and the input's, a dozen; the frequency-domain
    // methods also hold two transfer functions a sublayer, at least as long
    // as the motion (its quiet time left out).
    need.run_bytes = 12 * 8 * samples;
    if (method != "nonlinear") {
        const double transform_points = std::pow(2.0, std::ceil(std::log2(std::max(samples, 2.0))));
        need.run_bytes += (transform_points / 2 + 1) * 16 * (2 * sublayers + 1);
        need.run_bytes += static_cast<double>(std::max<std::size_t>(threads, 1) - 1) * thread_bytes_a_transform_point *
                          transform_points;
    }
    return need;
}

std::optional<double> available_memory_bytes() {
    std::optional<double> room;
    const auto least = [&room](std::optional<double> bytes) {
        if (bytes && (!room || *bytes < *room)) room = bytes;
    };
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        least(static_cast<double>(status.ullAvailPhys));
        least(static_cast<double>(status.ullAvailVirtual));
    }
#else
    least(memory_available());
    least(control_group_room());
    least(address_space_room());
#endif
    return room;
}

std::string bytes_text(double bytes) {
    if (bytes >= 1e9) return number_text(bytes / 1e9, 3) + " GB";
    if (bytes >= 1e6) return number_text(bytes / 1e6, 3) + " MB";
    return number_text(bytes / 1e3, 3) + " kB";
}

void check_run_memory(const MemoryNeed& need, std::size_t output_depths, const Motion& motion,
                      std::optional<double> available_bytes, std::size_t runs, const std::string& runs_of) {
    if (!available_bytes || need.total() <= *available_bytes) return;
    const std::string limit = ", more than the " + bytes_text(*available_bytes) + " of memory available to this run";
    const std::string held = runs > 1 ? " for the " + std::to_string(runs) + " " + runs_of + "' runs held together" : "";
    const std::string fewer = runs > 1 && runs_of == "libraries" ? " or libraries" : "";
    if (need.depths_bytes >= need.run_bytes) {
        throw InputError("output depths: " + std::to_string(output_depths) + " depths of " +
                         std::to_string(motion.accel_g.size()) + " samples of " + motion.name + " need about " +
                         bytes_text(need.total()) + held + " (" +
                         number_text(need.depths_bytes / static_cast<double>(runs) / output_depths /
                                         static_cast<double>(motion.accel_g.size()),
                                     3) +
                         " bytes a depth and sample" + (runs > 1 ? " a run" : "") +
                         ": their histories, path and files)" + limit + ": fewer depths" + fewer +
                         ", a coarser step or a shorter record");
    }
    throw InputError(motion.name + ": " + std::to_string(motion.accel_g.size()) + " samples with the profile's " +
                     "sublayers need about " + bytes_text(need.total()) + held + " (histories and transfer functions)" +
                     limit + ": fewer sublayers ([discretization] max_frequency, wavelength_fraction)" + fewer +
                     ", a coarser step or a shorter record");
}

}  // namespace dampmatch_site
