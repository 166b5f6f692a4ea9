#include "curve_sets/curve_resampling.hpp"

#include <cmath>

namespace dampmatch_site {

std::vector<double> log_spaced_strains(double first_percent, double last_percent, int count) {
    std::vector<double> strains;
    const double low = std::log(first_percent);
    const double high = std::log(last_percent);
    for (int k = 0; k < count; ++k) {
        if (k == 0) {
            strains.push_back(first_percent);
        } else if (k == count - 1) {
            strains.push_back(last_percent);
        } else {
            strains.push_back(std::exp(low + (high - low) * k / (count - 1)));
        }
    }
    return strains;
}

std::vector<CurveRow> resample_curves(const std::vector<CurveRow>& table, const std::vector<double>& strains_percent) {
    std::vector<CurveRow> rows;
    std::size_t i = 1;
    for (double strain : strains_percent) {
        while (i + 1 < table.size() && table[i].strain_percent < strain) ++i;
        const CurveRow& low = table[i - 1];
        const CurveRow& high = table[i];
        CurveRow row{strain, 0, 0, 0, 0, 0};
        if (strain == low.strain_percent) {
            row.ratio = low.ratio;
            row.damping_percent = low.damping_percent;
        } else if (strain == high.strain_percent) {
            row.ratio = high.ratio;
            row.damping_percent = high.damping_percent;
        } else {
            const double t = (std::log(strain) - std::log(low.strain_percent)) /
                             (std::log(high.strain_percent) - std::log(low.strain_percent));
            row.ratio = low.ratio + (high.ratio - low.ratio) * t;
            row.damping_percent = low.damping_percent + (high.damping_percent - low.damping_percent) * t;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace dampmatch_site
