#include "curve_sets/strength_correction.hpp"

#include <cmath>

namespace dampmatch_site {

double model_stress_over_gmax(const CurveModelShape& shape, double strain_percent) {
    return strain_percent / 100 * model_ratio(shape, strain_percent);
}

double model_tangent_over_gmax(const CurveModelShape& shape, double strain_percent) {
    // d(γ r)/dγ with r = 1/(1 + x^a), x = γ/γr: r (1 - a (1 - r)).
    const double r = model_ratio(shape, strain_percent);
    return r * (1 - shape.curvature * (1 - r));
}

StrengthReach strength_reach(const CurveModelShape& shape, double last_strain_percent, double strength_over_gmax,
                             double transition_strain_percent) {
    const double room = strength_over_gmax - model_stress_over_gmax(shape, transition_strain_percent);
    if (!(room > 0)) return StrengthReach::below_transition_stress;
    const double beyond = (last_strain_percent - transition_strain_percent) / 100;
    if (!(model_tangent_over_gmax(shape, transition_strain_percent) * beyond > room)) {
        return StrengthReach::beyond_tangent;
    }
    return StrengthReach::reachable;
}

std::vector<double> strength_corrected_values(const CurveModelShape& shape, const std::vector<double>& strains_percent,
                                              double strength_over_gmax, double transition_strain_percent) {
    const double stress_at_transition = model_stress_over_gmax(shape, transition_strain_percent);
    const double tangent_at_transition = model_tangent_over_gmax(shape, transition_strain_percent);
    const double room = strength_over_gmax - stress_at_transition;
    // τ∞ - τ1 such that the hyperbola meets the strength at the last strain.
    const double last_beyond = (strains_percent.back() - transition_strain_percent) / 100;
    const double asymptote_room = last_beyond / (last_beyond / room - 1 / tangent_at_transition);
    const std::size_t rows = strains_percent.size();
    std::vector<double> values(3 * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const double strain = strains_percent[r];
        values[r] = strain;
        if (strain <= transition_strain_percent) {
            values[rows + r] = model_ratio(shape, strain);
        } else {
            const double beyond = (strain - transition_strain_percent) / 100;
            const double stress = stress_at_transition + beyond / (1 / tangent_at_transition + beyond / asymptote_room);
            values[rows + r] = stress / (strain / 100);
        }
        values[2 * rows + r] = model_damping_percent(shape, strain);
    }
    return values;
}

}  // namespace dampmatch_site
