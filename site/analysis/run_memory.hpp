#pragma once
// The memory a run will hold at once, estimated from its sizes before it
// starts, and what the machine has for it: a run that cannot fit is refused
// with its cause and the limit, instead of being stopped by the system
// part way (or slowing the machine to a crawl).
#include <cstddef>
#include <optional>
#include <string>

#include "motion/motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// Each output depth holds, a sample: six histories (acceleration, velocity,
// displacement, strain, stress, outcrop), the stress-strain path (two
// numbers a step) and the text of their CSV files (a number up to 24
// characters with its comma); measured, a linear run of 400 depths of 5833
// samples peaks at 285 bytes a depth and sample, this gives 280.
constexpr double history_bytes_a_sample = 6 * 8 + 7 * 24;
constexpr double path_bytes_a_step = 2 * 8 + 2 * 24;

struct MemoryNeed {
    double depths_bytes = 0;  // the output depths'
    double run_bytes = 0;     // the rest: surface histories, transfer functions (at least)
    double total() const { return depths_bytes + run_bytes; }
};

// Each thread of a frequency-domain run past the first keeps its own
// transform's tables and buffers; measured, about 60 bytes a transform point.
constexpr double thread_bytes_a_transform_point = 60;

// A lower bound on what one run of `method` (not "all") holds at its peak, on
// `threads` threads.
MemoryNeed run_memory_need(const Profile& profile, const Motion& motion, const std::string& method,
                           std::size_t output_depths, std::size_t threads = 1);

// The bytes this process may still take: the least of the machine's
// available memory (MemAvailable on Linux, the available physical memory on
// Windows), its control group's limit less its use, and its address-space
// limit less its size; nothing where none can be told.
std::optional<double> available_memory_bytes();

// Throws InputError naming the output depths and the motion's samples, or
// else the sublayers, when `need` is more than `available_bytes`. `need` is
// that of `runs` runs held together, the methods' or libraries' as
// `runs_of` says ("methods", "libraries"); fewer libraries is a remedy.
void check_run_memory(const MemoryNeed& need, std::size_t output_depths, const Motion& motion,
                      std::optional<double> available_bytes, std::size_t runs = 1, const std::string& runs_of = "");

// "1.63 GB"
std::string bytes_text(double bytes);

}  // namespace dampmatch_site
