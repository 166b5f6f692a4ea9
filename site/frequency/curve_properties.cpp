#include "frequency/curve_properties.hpp"

#include <cmath>

#include "curve_sets/curve_set_reading.hpp"

namespace dampmatch_site {

SoilProperties properties_at_strain(const std::vector<double>& curve_values, double strain_percent) {
    const double* strain = curve_values.data();
    const double* ratio = strain + curve_rows;
    const double* damping = ratio + curve_rows;
    if (!(strain_percent > strain[0])) return {ratio[0], damping[0]};
    if (strain_percent >= strain[curve_rows - 1]) return {ratio[curve_rows - 1], damping[curve_rows - 1]};
    int i = 1;
    while (strain[i] < strain_percent) ++i;
    const double w = std::log(strain_percent / strain[i - 1]) / std::log(strain[i] / strain[i - 1]);
    return {ratio[i - 1] + w * (ratio[i] - ratio[i - 1]), damping[i - 1] + w * (damping[i] - damping[i - 1])};
}

SoilProperties smallest_strain_properties(const std::vector<double>& curve_values) {
    return {curve_values[curve_rows], curve_values[2 * curve_rows]};
}

}  // namespace dampmatch_site
