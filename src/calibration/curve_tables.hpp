#pragma once
#include <vector>

// A layer's calibrated curves, all of one length n (16, or 17 with the
// inserted zero-strain point). Never changed after calibration.
struct CurveTables {
    std::vector<double> strain_table;   // strain points, percent
    std::vector<double> stress_table;   // backbone stress / gmax at each point
    std::vector<double> damping_table;  // damping ratio, percent
    std::vector<double> spline_coeffs;  // backbone spline coefficients over `knots`
    // strain_table × 0.01, the spline's knots: kept so that no backbone update
    // has to form them again (the same product, so the same bits).
    std::vector<double> knots;
};
