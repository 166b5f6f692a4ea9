#include "curve_sets/backbone_checks.hpp"

#include <cmath>
#include <string>

#include "common/number_text.hpp"

namespace dampmatch_site {
namespace {

// Releases the layer however the trace ends.
struct ScopedLayer {
    const dampmatch::ModelLibrary& library;
    dampmatch::HostLayer layer;
    ScopedLayer(const dampmatch::ModelLibrary& lib, const std::vector<double>& values)
        : library(lib), layer(dampmatch::create_layer(lib, 1.0, values)) {}
    ~ScopedLayer() { dampmatch::release_layer(library, layer); }
    ScopedLayer(const ScopedLayer&) = delete;
    ScopedLayer& operator=(const ScopedLayer&) = delete;
};

}  // namespace

std::vector<BackbonePoint> trace_model_backbone(const dampmatch::ModelLibrary& library, const CurveSetInput& input,
                                                int between) {
    const std::vector<CurveRow>& rows = input.rows;
    std::vector<BackbonePoint> points;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const double high = rows[i].strain_percent;
        for (int k = 1; k <= between; ++k) {
            const double t = static_cast<double>(k) / (between + 1);
            const double strain = i == 0 ? high * t
                                         : std::exp(std::log(rows[i - 1].strain_percent) +
                                                    (std::log(high) - std::log(rows[i - 1].strain_percent)) * t);
            points.push_back({strain, 0, row});
        }
        points.push_back({high, 0, row});
    }
    ScopedLayer layer(library, input_values(input));
    for (BackbonePoint& point : points) {
        point.stress_ratio = dampmatch::trial(library, layer.layer, point.strain_percent * 0.01).stress;
        dampmatch::accept(library, layer.layer);
    }
    return points;
}

std::vector<CheckMessage> check_model_backbone(const dampmatch::ModelLibrary& library, const CurveSetInput& input) {
    const std::vector<CurveRow>& rows = input.rows;
    const std::vector<BackbonePoint> points = trace_model_backbone(library, input, 16);
    std::vector<CheckMessage> messages;
    std::size_t p = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const double next_stress = rows[i].strain_percent * rows[i].ratio * 0.01;
        const BackbonePoint* stiffest = nullptr;
        const BackbonePoint* highest = nullptr;
        double stiffest_ratio = 1 + backbone_overshoot_tolerance;
        double highest_stress = next_stress * (1 + backbone_overshoot_tolerance);
        for (; p < points.size() && points[p].row_above == row; ++p) {
            const BackbonePoint& point = points[p];
            const double ratio = point.stress_ratio / (point.strain_percent * 0.01);
            if (ratio > stiffest_ratio) {
                stiffest_ratio = ratio;
                stiffest = &point;
            }
            if (i > 0 && point.strain_percent < rows[i].strain_percent && point.stress_ratio > highest_stress) {
                highest_stress = point.stress_ratio;
                highest = &point;
            }
        }
        const std::string where = i == 0 ? "below row 1 (" + number_text(rows[0].strain_percent, 4) + " %)"
                                         : "between rows " + std::to_string(row - 1) + " and " + std::to_string(row) +
                                               " (" + number_text(rows[i - 1].strain_percent, 4) + " % to " +
                                               number_text(rows[i].strain_percent, 4) + " %)";
        if (stiffest) {
            messages.push_back(
                {Severity::warning, rows[i].ratio_line,
                 "row " + std::to_string(row) + ": " + where + " the model's backbone rises to G/Gmax " +
                     number_text(stiffest_ratio, 4) + " at " + number_text(stiffest->strain_percent, 4) + " % strain, " +
                     number_text((stiffest_ratio - 1) * 100, 4) +
                     " % above 1: the spline overshoots the table where it turns sharply"});
        }
        if (highest) {
            messages.push_back(
                {Severity::warning, rows[i].ratio_line,
                 "row " + std::to_string(row) + ": " + where + " the model's backbone stress rises to " +
                     number_text(highest_stress * 100, 4) + " % of Gmax at " + number_text(highest->strain_percent, 4) +
                     " % strain, " + number_text((highest_stress / next_stress - 1) * 100, 4) + " % above row " +
                     std::to_string(row) + "'s stress (" + number_text(next_stress * 100, 4) +
                     " % of Gmax): the spline overshoots the table where it turns sharply"});
        }
    }
    return messages;
}

}  // namespace dampmatch_site
