#pragma once
// Running a layer through strain cycles, as a host would, and measuring the
// loops it draws.
#include <vector>

#include "dampmatch/model_host.hpp"

namespace dampmatch_site {

// Strain in decimal strain, stress in the unit of gmax.
struct PathPoint {
    double strain;
    double stress;
};

// How finely a cycle is stepped: the damping measured from a loop converges
// with the square of the step.
struct CycleSteps {
    int per_half_cycle = 400;
    int full_cycles = 2;
};

struct LoopMeasurement {
    double amplitude;       // decimal strain
    double tip_stress;      // stress at +amplitude at the end of the last cycle
    double secant_ratio;    // tip_stress / (gmax × amplitude)
    double damping_ratio;   // W_D / (4π W_S) of the last closed loop, as a fraction
    std::vector<PathPoint> loop;  // the last cycle, from +amplitude back to it
};

// A fresh layer loaded to +amplitude, then cycled symmetrically between
// ±amplitude in equal strain steps.
LoopMeasurement measure_symmetric_loop(const dampmatch::ModelLibrary& library, double gmax,
                                       const std::vector<double>& values, double amplitude,
                                       const CycleSteps& steps);

// First loading of a fresh layer from 0 to +extent, and of another to
// −extent, joined into one path from −extent to +extent.
std::vector<PathPoint> trace_backbone(const dampmatch::ModelLibrary& library, double gmax,
                                      const std::vector<double>& values, double extent, int steps);

// One update and one accept for each strain, in order, on a fresh layer.
std::vector<PathPoint> drive_strains(const dampmatch::ModelLibrary& library, double gmax,
                                     const std::vector<double>& values, const std::vector<double>& strains);

}  // namespace dampmatch_site
