#pragma once
// What the model builds from a curve set, checked against the table: its
// backbone is a spline through the table's stresses, which can overshoot them
// where the table turns sharply.
#include <vector>

#include "curve_sets/curve_set_checks.hpp"
#include "curve_sets/curve_set_reading.hpp"
#include "dampmatch/model_host.hpp"

namespace dampmatch_site {

// The model's backbone stress (normalized by Gmax, so strain × G/Gmax) at a
// strain: first loading of a fresh layer.
struct BackbonePoint {
    double strain_percent;
    double stress_ratio;  // τ / Gmax, as a fraction
    int row_above;        // the first table row at or beyond this strain (1-based)
};

// The backbone at the table strains and `between` log-spaced strains between
// each two of them (linearly spaced from zero to the first), in one first
// loading; the input must hold no check errors.
std::vector<BackbonePoint> trace_model_backbone(const dampmatch::ModelLibrary& library, const CurveSetInput& input,
                                                int between);

// How far the model's backbone may pass G/Gmax = 1 or the next row's stress
// before check says so, as a fraction: a spline through a smooth table passes
// them by a few parts in ten thousand (the example set reaches 1.0003).
constexpr double backbone_overshoot_tolerance = 1e-3;

// Warnings where the model's backbone rises above G/Gmax = 1 or above the
// stress of the next table row, one per interval between rows, at the worst
// strain; in row order.
std::vector<CheckMessage> check_model_backbone(const dampmatch::ModelLibrary& library, const CurveSetInput& input);

}  // namespace dampmatch_site
