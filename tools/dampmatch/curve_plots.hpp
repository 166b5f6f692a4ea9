#pragma once
// The gnuplot scripts behind `curves --plot` and `loops --plot`.
#include <string>
#include <vector>

#include "curve_sets/curve_comparison.hpp"
#include "curve_sets/loop_measurement.hpp"

namespace dampmatch_cli {

// G/Gmax and damping against strain on a log axis, model against target.
std::string curves_plot_script(const std::vector<dampmatch_site::CurveRow>& rows, const std::vector<CurveComparison>& compared);

// The loops and the backbone, strain in percent.
std::string loops_plot_script(const std::vector<LoopMeasurement>& loops, const std::vector<PathPoint>& backbone,
                              double gmax);

}  // namespace dampmatch_cli
