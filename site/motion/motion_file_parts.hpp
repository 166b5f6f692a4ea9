#pragma once
// The two kinds of motion file, each read into accelerations in g; shared by
// motion_reading.cpp, peer_records.cpp and column_motions.cpp.
#include <string>
#include <string_view>

#include "common/number_text.hpp"
#include "motion/motion.hpp"
#include "motion/motion_reading.hpp"

namespace dampmatch_site {

struct MotionRead {
    Motion motion;
    bool units_stated = false;  // by the file or the options
};

// "NPTS=  4096, DT=   .0100 SEC" or "4096    0.0100    NPTS, DT" on the
// fourth line.
bool is_peer_record(std::string_view text);
MotionRead read_peer_record(const std::string& path, std::string_view text, const MotionFileOptions& options);

MotionRead read_column_motion(const std::string& path, std::string_view text, const MotionFileOptions& options);

// Text from the file as it may appear in a message, quoted and cut short.
std::string quoted_excerpt(std::string_view text);

}  // namespace dampmatch_site
