#pragma once
// The gnuplot scripts behind `curves --plot` and `loops --plot`.
#include <string>
#include <vector>

#include "curve_comparison.hpp"
#include "loop_measurement.hpp"

namespace dampmatch_cli {

// G/Gmax and damping against strain on a log axis, model against target;
// `title` names the curve set above both panels (none when empty).
std::string curves_plot_script(const std::string& title, const std::vector<dampmatch_site::CurveRow>& rows,
                               const std::vector<CurveComparison>& compared);

// The loops and the backbone, strain in percent.
std::string loops_plot_script(const std::string& title, const std::vector<LoopMeasurement>& loops,
                              const std::vector<PathPoint>& backbone, double gmax);

}  // namespace dampmatch_cli
