#pragma once
#include <string>
#include <vector>

#include "calibration/curve_tables.hpp"
#include "calibration/layer_calibration.hpp"

// The worked example's curve set: strains (percent), G/Gmax, damping (percent).
inline std::vector<std::string> example_texts() {
    return {"0.0001", "0.0003", "0.001", "0.003", "0.01", "0.02", "0.03", "0.05", "0.1",
            "0.2",    "0.3",    "0.5",   "1",     "2",    "3",    "1",    "1",    "0.99",
            "0.97",   "0.92",   "0.86",  "0.81",  "0.73", "0.6",  "0.45", "0.36", "0.26",
            "0.16",   "0.09",   "0.065", "0.6",   "0.6",  "0.7",  "0.9",  "1.5",  "2.2",
            "2.9",    "4",      "6.1",   "8.9",   "10.8", "13.2", "16.4", "19.3", "20.6"};
}

inline CurveTables calibrated(const std::vector<std::string>& texts) {
    CurveTables tables;
    calibrate_layer(tables, texts);
    return tables;
}
