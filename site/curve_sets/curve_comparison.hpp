#pragma once
// The curves the model produces set against the curves it was given.
#include <vector>

#include "curve_sets/curve_set_reading.hpp"
#include "loop_measurement.hpp"

namespace dampmatch_site {

struct CurveComparison {
    double strain_percent;
    int table_row;  // 1..15 at a table strain, 0 between them
    double target_ratio;
    double model_ratio;
    double target_damping_percent;
    double model_damping_percent;
};

// The table strains and `between` log-spaced strains inside each interval.
std::vector<double> comparison_strains(const std::vector<CurveRow>& rows, int between);

// Target G/Gmax and damping at a strain: the table value at a table strain,
// linear in log strain between two, the end value outside the table.
double target_at(const std::vector<CurveRow>& rows, double strain_percent, double CurveRow::*curve);

std::vector<CurveComparison> compare_curves(const dampmatch::ModelLibrary& library, double gmax,
                                            const CurveSetInput& input, int between, const CycleSteps& steps);

}  // namespace dampmatch_site
