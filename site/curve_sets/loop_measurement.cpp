#include "loop_measurement.hpp"

#include <cmath>

#include "common/pi.hpp"

namespace dampmatch_site {
namespace {

// Releases the layer however the run ends.
struct ScopedLayer {
    const dampmatch::ModelLibrary& library;
    dampmatch::HostLayer layer;
    ScopedLayer(const dampmatch::ModelLibrary& lib, double gmax, const std::vector<double>& values)
        : library(lib), layer(dampmatch::create_layer(lib, gmax, values)) {}
    ~ScopedLayer() { dampmatch::release_layer(library, layer); }
    ScopedLayer(const ScopedLayer&) = delete;
    ScopedLayer& operator=(const ScopedLayer&) = delete;

    double step(double strain) {
        const double stress = dampmatch::trial(library, layer, strain).stress;
        dampmatch::accept(library, layer);
        return stress;
    }
};

// Equal steps from `from` to `to`, ending exactly on `to` so that loop tips
// land on the largest strain reached and the path returns to the backbone.
void step_between(ScopedLayer& layer, double from, double to, int steps, std::vector<PathPoint>* path) {
    for (int k = 1; k <= steps; ++k) {
        const double strain = k == steps ? to : from + (to - from) * k / steps;
        const double stress = layer.step(strain);
        if (path) path->push_back({strain, stress});
    }
}

// Trapezoid rule around the closed path: the area enclosed, whatever the sense.
double enclosed_area(const std::vector<PathPoint>& loop) {
    double area = 0;
    for (std::size_t k = 1; k < loop.size(); ++k) {
        area += (loop[k].strain - loop[k - 1].strain) * (loop[k].stress + loop[k - 1].stress) * 0.5;
    }
    return std::fabs(area);
}

}  // namespace

LoopMeasurement measure_symmetric_loop(const dampmatch::ModelLibrary& library, double gmax,
                                       const std::vector<double>& values, double amplitude,
                                       const CycleSteps& steps) {
    ScopedLayer layer(library, gmax, values);
    step_between(layer, 0, amplitude, steps.per_half_cycle / 2 + 1, nullptr);
    LoopMeasurement measured{};
    measured.amplitude = amplitude;
    for (int cycle = 1; cycle <= steps.full_cycles; ++cycle) {
        const bool last = cycle == steps.full_cycles;
        std::vector<PathPoint>* path = last ? &measured.loop : nullptr;
        if (last) measured.loop.push_back({amplitude, dampmatch::header_of(layer.layer.accepted).stress});
        step_between(layer, amplitude, -amplitude, steps.per_half_cycle, path);
        step_between(layer, -amplitude, amplitude, steps.per_half_cycle, path);
    }
    measured.tip_stress = measured.loop.back().stress;
    measured.secant_ratio = measured.tip_stress / (gmax * amplitude);
    const double stored = 0.5 * measured.tip_stress * amplitude;
    measured.damping_ratio = enclosed_area(measured.loop) / (4 * pi * stored);
    return measured;
}

std::vector<PathPoint> trace_backbone(const dampmatch::ModelLibrary& library, double gmax,
                                      const std::vector<double>& values, double extent, int steps) {
    std::vector<PathPoint> negative;
    {
        ScopedLayer layer(library, gmax, values);
        step_between(layer, 0, -extent, steps, &negative);
    }
    std::vector<PathPoint> path(negative.rbegin(), negative.rend());
    path.push_back({0, 0});
    ScopedLayer layer(library, gmax, values);
    step_between(layer, 0, extent, steps, &path);
    return path;
}

std::vector<PathPoint> drive_strains(const dampmatch::ModelLibrary& library, double gmax,
                                     const std::vector<double>& values, const std::vector<double>& strains) {
    ScopedLayer layer(library, gmax, values);
    std::vector<PathPoint> path;
    path.reserve(strains.size());
    for (double strain : strains) path.push_back({strain, layer.step(strain)});
    return path;
}

}  // namespace dampmatch_site
