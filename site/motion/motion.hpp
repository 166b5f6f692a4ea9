#pragma once
// An input motion: accelerations in g at a constant time step.
#include <string>
#include <vector>

namespace dampmatch_site {

// outcrop: a rock-outcrop motion over an elastic half-space with a
// transmitting base (the incident wave is half of it); within: the motion
// prescribed at a rigid base.
enum class MotionType { outcrop, within };

struct Motion {
    std::string name;  // the file name, or a description of the built-in motion
    double dt_s = 0;
    std::vector<double> accel_g;
    double scale = 1;  // the factor already applied to accel_g (from --scale-pga)
    std::vector<std::string> warnings;  // what reading it found doubtful, each naming the file
};

}  // namespace dampmatch_site
