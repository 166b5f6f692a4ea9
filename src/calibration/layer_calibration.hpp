#pragma once
#include <string>
#include <vector>

#include "calibration/curve_tables.hpp"

// The number of input values of a layer: 15 strains (percent), 15 G/Gmax
// ratios, 15 damping ratios (percent).
constexpr int kInputValueCount = 45;

// Converts every text with strtod and fills the empty tables. Extra texts are
// converted and ignored. With fewer than 45 texts every value is taken as NaN,
// so that each stress the layer later returns for a non-zero step is NaN.
void calibrate_layer(CurveTables& tables, const std::vector<std::string>& texts);
