#include "curve_set_value.hpp"

#include <cmath>
#include <string>

#include "common/number_text.hpp"
#include "dampmatch/model_host.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_python {
namespace {

dampmatch_site::CurveSetInput rows_of(const std::vector<double>& values, const std::string& source) {
    dampmatch_site::CurveSetInput input;
    input.source = source;
    input.row_layout = false;
    const int n = dampmatch_site::curve_rows;
    for (int r = 0; r < n; ++r) input.rows.push_back({values[r], values[n + r], values[2 * n + r], 0, 0, 0});
    return input;
}

void require_finite(const std::vector<double>& values, const std::string& name) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(values[i])) {
            throw dampmatch_site::InputError(name + "[" + std::to_string(i) + "]: " +
                                             dampmatch_site::number_text(values[i]) + " is not a number");
        }
    }
}

}  // namespace

CurveSet curve_set_from_python_values(const std::vector<double>& values) {
    if (values.size() != static_cast<std::size_t>(dampmatch_site::curve_values)) {
        throw dampmatch_site::InputError("values: " + std::to_string(values.size()) + " values, expected " +
                                         std::to_string(dampmatch_site::curve_values) +
                                         " (15 strains %, 15 G/Gmax, 15 damping %)");
    }
    require_finite(values, "values");
    return {rows_of(values, "values")};
}

CurveSet curve_set_from_arrays(const std::vector<double>& strain_percent, const std::vector<double>& g_gmax,
                               const std::vector<double>& damping_percent) {
    const std::pair<const char*, const std::vector<double>*> arrays[] = {
        {"strain_percent", &strain_percent}, {"g_gmax", &g_gmax}, {"damping_percent", &damping_percent}};
    std::vector<double> values;
    for (const auto& [name, array] : arrays) {
        if (array->size() != static_cast<std::size_t>(dampmatch_site::curve_rows)) {
            throw dampmatch_site::InputError(std::string(name) + ": " + std::to_string(array->size()) +
                                             " values, expected " + std::to_string(dampmatch_site::curve_rows));
        }
        require_finite(*array, name);
        values.insert(values.end(), array->begin(), array->end());
    }
    return {rows_of(values, "arrays")};
}

std::vector<double> readable_values(const CurveSet& curves) {
    dampmatch_site::require_readable(curves.input);
    return dampmatch_site::input_values(curves.input);
}

int count_errors(const std::vector<dampmatch_site::CheckMessage>& messages) {
    int errors = 0;
    for (const dampmatch_site::CheckMessage& message : messages) {
        if (message.severity == dampmatch_site::Severity::error) ++errors;
    }
    return errors;
}

void require_runnable(const CurveSet& curves, bool force) {
    dampmatch_site::require_readable(curves.input);
    const int errors = count_errors(dampmatch_site::check_curve_set(curves.input));
    if (errors == 0 || force) return;
    throw dampmatch_site::InputError(curves.input.source + ": " + std::to_string(errors) + " check error" +
                                     (errors == 1 ? "" : "s") + " (see CurveSet.check()); force=True runs the model "
                                     "on it anyway");
}

void require_positive_gmax(double gmax) {
    if (!(gmax > 0) || !std::isfinite(gmax)) {
        throw dampmatch_site::InputError("gmax: " + dampmatch_site::number_text(gmax) + " is not a positive number");
    }
}

}  // namespace dampmatch_python
