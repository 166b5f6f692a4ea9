#pragma once
// Reading an input motion: PEER .AT2 files, two columns time (s) and
// acceleration (g) at a constant step, or one column of accelerations with the
// step given.
#include <optional>
#include <string>

#include "motion/motion.hpp"

namespace dampmatch_site {

// A file whose fourth line holds NPTS and DT is a PEER record; any other is
// read as columns, after blank lines, '#' comments and one line of column
// names. A step given for a file that states its own must agree with it.
// Throws InputError naming the file, the line and the value.
Motion read_motion_file(const std::string& path, std::optional<double> dt_s);

// Multiplies the motion so that its peak absolute acceleration is pga_g;
// throws InputError for a peak that is not positive or a motion of zeros.
void scale_to_pga(Motion& motion, double pga_g);

double peak_abs(const std::vector<double>& values);

}  // namespace dampmatch_site
