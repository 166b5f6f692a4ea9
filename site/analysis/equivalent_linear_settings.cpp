#include "analysis/equivalent_linear_settings.hpp"

#include <charconv>
#include <cmath>

#include "common/number_text.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

}  // namespace

void check_equivalent_linear_settings(const EquivalentLinearSettings& given, const EquivalentLinearNames& names) {
    if (given.strain_ratio && !(*given.strain_ratio > 0 && *given.strain_ratio <= 1)) {
        throw InputError(names.strain_ratio + ": " + number_text(*given.strain_ratio) + " is not above 0 and at most 1");
    }
    if (given.tolerance_percent && !(*given.tolerance_percent > 0 && std::isfinite(*given.tolerance_percent))) {
        throw InputError(names.tolerance + ": " + number_text(*given.tolerance_percent) + " is not a positive percentage");
    }
    if (given.iterations && !(*given.iterations >= 1 && *given.iterations <= max_equivalent_linear_iterations)) {
        throw InputError(names.iterations + ": " + std::to_string(*given.iterations) + " is not from 1 to " +
                         std::to_string(max_equivalent_linear_iterations));
    }
}

}  // namespace dampmatch_site
