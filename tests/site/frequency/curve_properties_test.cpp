// G/Gmax and damping at a strain, read off a curve set in log strain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frequency/curve_properties.hpp"

namespace dampmatch_site {
namespace {

// Strains 1e-4 .. 1e1 %, three per decade apart at the ends; G/Gmax falls and
// damping rises linearly in the point index.
LayerCurves falling_curves() {
    LayerCurves curves;
    for (int i = 0; i < 15; ++i) curves.values.push_back(1e-4 * std::pow(10.0, 5.0 * i / 14));
    for (int i = 0; i < 15; ++i) curves.values.push_back(1.0 - 0.06 * i);
    for (int i = 0; i < 15; ++i) curves.values.push_back(1.0 + 1.5 * i);
    return curves;
}

struct Case {
    const char* what;
    double strain_percent;
    double g_gmax;
    double damping_percent;
};

TEST(PropertiesAtStrain, InterpolateLinearlyInLogStrainAndHoldTheEndValues) {
    const LayerCurves curves = falling_curves();
    const double step = std::pow(10.0, 5.0 / 14);  // ratio of neighbouring strains
    const Case cases[] = {
        {"on the first point", 1e-4, 1.0, 1.0},
        {"below the first point", 1e-7, 1.0, 1.0},
        {"zero strain", 0.0, 1.0, 1.0},
        {"on a middle point", 1e-4 * std::pow(step, 6), 1.0 - 0.36, 1.0 + 9.0},
        {"at the log midpoint of points 3 and 4", 1e-4 * std::pow(step, 3.5), 1.0 - 0.21, 1.0 + 5.25},
        {"a quarter of the way in log from point 10", 1e-4 * std::pow(step, 10.25), 1.0 - 0.615, 1.0 + 15.375},
        {"on the last point", 10.0, 1.0 - 0.84, 1.0 + 21.0},
        {"above the last point", 300.0, 1.0 - 0.84, 1.0 + 21.0},
    };
    for (const Case& c : cases) {
        const SoilProperties p = properties_at_strain(curves.values, c.strain_percent);
        EXPECT_NEAR(p.g_gmax, c.g_gmax, 1e-12) << c.what;
        EXPECT_NEAR(p.damping_percent, c.damping_percent, 1e-11) << c.what;
    }
    const SoilProperties smallest = smallest_strain_properties(curves.values);
    EXPECT_EQ(smallest.g_gmax, 1.0);
    EXPECT_EQ(smallest.damping_percent, 1.0);
}

}  // namespace
}  // namespace dampmatch_site
