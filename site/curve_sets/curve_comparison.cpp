#include "curve_comparison.hpp"

#include <cmath>

namespace dampmatch_site {

std::vector<double> comparison_strains(const std::vector<CurveRow>& rows, int between) {
    std::vector<double> strains;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        strains.push_back(rows[i].strain_percent);
        if (i + 1 == rows.size()) break;
        const double low = std::log(rows[i].strain_percent);
        const double high = std::log(rows[i + 1].strain_percent);
        for (int k = 1; k <= between; ++k) strains.push_back(std::exp(low + (high - low) * k / (between + 1)));
    }
    return strains;
}

double target_at(const std::vector<CurveRow>& rows, double strain_percent, double CurveRow::*curve) {
    if (strain_percent <= rows.front().strain_percent) return rows.front().*curve;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (strain_percent > rows[i].strain_percent) continue;
        if (strain_percent == rows[i].strain_percent) return rows[i].*curve;
        const double low = std::log(rows[i - 1].strain_percent);
        const double high = std::log(rows[i].strain_percent);
        const double t = (std::log(strain_percent) - low) / (high - low);
        return rows[i - 1].*curve + (rows[i].*curve - rows[i - 1].*curve) * t;
    }
    return rows.back().*curve;
}

std::vector<CurveComparison> compare_curves(const dampmatch::ModelLibrary& library, double gmax,
                                            const CurveSetInput& input, int between, const CycleSteps& steps) {
    const std::vector<double> values = input_values(input);
    std::vector<CurveComparison> compared;
    const std::vector<double> strains = comparison_strains(input.rows, between);
    for (std::size_t k = 0; k < strains.size(); ++k) {
        const double strain = strains[k];
        const LoopMeasurement loop = measure_symmetric_loop(library, gmax, values, strain * 0.01, steps);
        const bool at_row = k % static_cast<std::size_t>(between + 1) == 0;
        const int row = at_row ? static_cast<int>(k / static_cast<std::size_t>(between + 1)) + 1 : 0;
        compared.push_back({strain, row, target_at(input.rows, strain, &CurveRow::ratio), loop.secant_ratio,
                            target_at(input.rows, strain, &CurveRow::damping_percent),
                            loop.damping_ratio * 100});
    }
    return compared;
}

}  // namespace dampmatch_site
