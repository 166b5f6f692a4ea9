#pragma once
// The gnuplot scripts behind `curves --plot` and `loops --plot`.
#include <string>
#include <vector>

#include "curve_sets/curve_comparison.hpp"
#include "curve_sets/loop_measurement.hpp"

namespace dampmatch_cli {

// G/Gmax and damping against strain on a log axis, model against target;
// `source` (the curve set's file name) titles the picture.
std::string curves_plot_script(const std::vector<dampmatch_site::CurveRow>& rows, const std::vector<dampmatch_site::CurveComparison>& compared,
                               const std::string& source);

// The loops and the backbone, strain in percent and stress/Gmax in percent
// (gmax 1) or stress in the unit of gmax.
std::string loops_plot_script(const std::vector<dampmatch_site::LoopMeasurement>& loops, const std::vector<dampmatch_site::PathPoint>& backbone,
                              double gmax, const std::string& source);

}  // namespace dampmatch_cli
