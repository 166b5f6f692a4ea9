#pragma once
// The layered linear column and the ratios over a band with which the
// time-domain runs are held against the frequency-domain solution.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "column_fixtures.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

inline Motion synthetic_at(double pga_g) {
    Motion motion = synthetic_motion(PointSource{});
    scale_to_pga(motion, pga_g);
    return motion;
}

// 40 m of five layers of a linear material, 2 % damping unless said, Vs
// rising with depth, over an elastic half-space; 18 m is the top of the
// fourth layer, 23 m inside one of its sublayers.
inline Profile five_linear_layers(std::optional<RayleighDamping> rayleigh = std::nullopt,
                                  double damping_percent = 2.0) {
    Profile p;
    p.source = "five linear layers";
    const double d = damping_percent;
    p.layers = {layer(4.0, 18.0, 150.0, linear_curves(d)), layer(6.0, 18.5, 200.0, linear_curves(d)),
                layer(8.0, 19.0, 260.0, linear_curves(d)), layer(10.0, 19.5, 330.0, linear_curves(d)),
                layer(12.0, 20.0, 420.0, linear_curves(d))};
    p.bedrock = {900.0, 22.0, 0.0};
    p.rayleigh = rayleigh;
    return p;
}

struct Ratios {
    double median = 0, lowest = 0, highest = 0;
};

// Of a over b where lo <= x <= hi (lo within rounding, for a band that
// begins at a grid point computed elsewhere).
inline Ratios ratios(const std::vector<double>& x, const std::vector<double>& a, const std::vector<double>& b,
                     double lo, double hi) {
    std::vector<double> r;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] >= lo * (1 - 1e-9) && x[i] <= hi) r.push_back(a[i] / b[i]);
    }
    std::sort(r.begin(), r.end());
    return {r[r.size() / 2], r.front(), r.back()};
}

}  // namespace dampmatch_site
