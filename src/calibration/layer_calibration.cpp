#include "calibration/layer_calibration.hpp"

#include <cstdlib>
#include <limits>

#include "calibration/clamped_spline.hpp"
#include "calibration/interval_search.hpp"

void calibrate_layer(CurveTables& tables, const std::vector<std::string>& texts) {
    std::vector<double> values;
    values.reserve(texts.size());
    for (const std::string& text : texts) values.push_back(std::strtod(text.c_str(), nullptr));
    if (values.size() < kInputValueCount) {
        values.assign(kInputValueCount, std::numeric_limits<double>::quiet_NaN());
    }

    std::vector<double>& strain = tables.strain_table;
    std::vector<double>& stress = tables.stress_table;
    std::vector<double>& damping = tables.damping_table;
    strain.assign(values.begin(), values.begin() + 15);
    strain.push_back(strain.back() + strain.back());
    stress.assign(values.begin() + 15, values.begin() + 30);
    stress.push_back(stress.back() * 0.5);
    damping.assign(values.begin() + 30, values.begin() + 45);
    damping.push_back(damping.back());

    if (strain.front() > 0.0) {
        const double first_damping = damping.front();
        strain.insert(strain.begin(), 0.0);
        stress.insert(stress.begin(), 1.0);
        damping.insert(damping.begin(), first_damping);
    }

    tables.knots.resize(strain.size());
    for (std::size_t i = 0; i < strain.size(); ++i) {
        tables.knots[i] = strain[i] * 0.01;
        // (strain × 0.01) × G/Gmax, the same product as the knot times the ratio.
        stress[i] = tables.knots[i] * stress[i];
    }
    tables.spline_coeffs = build_clamped_spline(tables.knots, stress, 1.0, 0.0);
    tables.backbone = spline_intervals(tables.spline_coeffs, tables.knots, stress);
    tables.knot_counter = make_interval_counter(tables.knots.data(), tables.knots.size());
}
