#pragma once
#include <vector>

#include "calibration/clamped_spline.hpp"
#include "calibration/interval_search.hpp"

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
    // The backbone's interval cubics, formed once from spline_coeffs by the
    // same operations as on every evaluation, so with the same bits.
    std::vector<SplineInterval> backbone;
    // Finds a point's interval among the knots without a scan.
    IntervalCounter knot_counter{};
};
