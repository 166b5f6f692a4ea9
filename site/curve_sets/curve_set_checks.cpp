#include "curve_sets/curve_set_checks.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "common/pi.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

std::string row_name(int row) { return "row " + std::to_string(row); }

struct RowChecker {
    std::vector<CheckMessage>& messages;
    bool ratios_look_like_percent;

    void error(int line, const std::string& text) { messages.push_back({Severity::error, line, text}); }
    void warning(int line, const std::string& text) { messages.push_back({Severity::warning, line, text}); }

    void strain(int row, const CurveRow& here, const CurveRow* before) {
        const double value = here.strain_percent;
        if (std::isnan(value)) return;
        const std::string what = row_name(row) + ": strain " + number_text(value, 6) + " %";
        if (!(value > 0)) error(here.strain_line, what + " is not positive");
        if (before && !std::isnan(before->strain_percent) && !(value > before->strain_percent)) {
            error(here.strain_line, what + " is not above the strain of row " + std::to_string(row - 1) + " (" +
                                        number_text(before->strain_percent, 6) + " %)");
        }
    }

    void ratio(int row, const CurveRow& here, const CurveRow* before) {
        const double value = here.ratio;
        if (std::isnan(value)) return;
        const std::string what = row_name(row) + ": G/Gmax " + number_text(value, 6);
        if (!(value > 0 && value <= 1)) {
            error(here.ratio_line,
                  what + " is outside (0, 1]" + (value > 1 && ratios_look_like_percent ? " (given in percent?)" : ""));
        }
        if (before && !std::isnan(before->ratio) && value > before->ratio) {
            warning(here.ratio_line, what + " is above the G/Gmax of row " + std::to_string(row - 1) + " (" +
                                         number_text(before->ratio, 6) + "): the soil stiffens with strain there");
        }
    }

    void damping(int row, const CurveRow& here, const CurveRow* before) {
        const double value = here.damping_percent;
        if (std::isnan(value)) return;
        const std::string what = row_name(row) + ": damping " + number_text(value, 6) + " %";
        if (value < 0) error(here.damping_line, what + " is negative: loops would create energy");
        if (before && !std::isnan(before->damping_percent) && value < before->damping_percent) {
            warning(here.damping_line, what + " is below the damping of row " + std::to_string(row - 1) + " (" +
                                           number_text(before->damping_percent, 6) + " %)");
        }
        if (std::isnan(here.ratio) || !(here.ratio > 0 && here.ratio <= 1) || value < 0) return;
        // Past the bound the branches overshoot: tell that first, it matters more.
        const double bound = monotonic_damping_bound(here.ratio);
        if (value * 0.01 >= bound) {
            warning(here.damping_line, what + " is at or above " + number_text(bound * 100, 6) +
                                           " %, the bound 4(1 + m^2)/(5 pi) for m = G/Gmax = " +
                                           number_text(here.ratio, 6) +
                                           " past which unload/reload branches are not monotonic: the stress will "
                                           "overshoot the loop tip at this amplitude");
        }
    }

    // The backbone runs through strain × G/Gmax: where that falls, the soil
    // softens under rising strain, which the model follows with a falling
    // backbone and unload/reload branches to match.
    void stress(int row, const CurveRow& here, const CurveRow* before) {
        if (!before || !(here.strain_percent > 0) || !(before->strain_percent > 0)) return;
        if (!(here.ratio > 0) || !(before->ratio > 0)) return;
        const double stress = here.strain_percent * here.ratio;
        const double stress_before = before->strain_percent * before->ratio;
        if (!(stress < stress_before)) return;
        warning(here.ratio_line, row_name(row) + ": strain x G/Gmax = " + number_text(stress, 6) +
                                     " % falls below row " + std::to_string(row - 1) + "'s " +
                                     number_text(stress_before, 6) +
                                     " %: the model's backbone stress falls there (the soil softens), and "
                                     "unload/reload branches grow odd");
    }
};

// Where a whole column is off by the factor 100 between percent and ratio.
void check_units(const std::vector<CurveRow>& rows, std::vector<CheckMessage>& messages) {
    const CurveRow* largest_strain = nullptr;
    const CurveRow* largest_damping = nullptr;
    int strain_row = 0, damping_row = 0;
    double smallest_ratio = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CurveRow& row = rows[i];
        if (std::isnan(row.strain_percent) || std::isnan(row.ratio) || std::isnan(row.damping_percent)) return;
        if (!largest_strain || row.strain_percent > largest_strain->strain_percent) {
            largest_strain = &row;
            strain_row = static_cast<int>(i) + 1;
        }
        if (!largest_damping || row.damping_percent > largest_damping->damping_percent) {
            largest_damping = &row;
            damping_row = static_cast<int>(i) + 1;
        }
        smallest_ratio = std::fmin(smallest_ratio, row.ratio);
    }
    if (!largest_strain) return;
    if (largest_strain->strain_percent < strains_look_like_ratios_below_percent) {
        messages.push_back({Severity::warning, largest_strain->strain_line,
                            row_name(strain_row) + ": the largest strain is " +
                                number_text(largest_strain->strain_percent, 6) +
                                " %: strains look like plain ratios; the table takes percent"});
    }
    if (largest_damping->damping_percent <= damping_looks_like_fraction_up_to_percent && smallest_ratio < 0.5) {
        messages.push_back({Severity::warning, largest_damping->damping_line,
                            row_name(damping_row) + ": the largest damping is " +
                                number_text(largest_damping->damping_percent, 6) + " % while G/Gmax falls to " +
                                number_text(smallest_ratio, 6) +
                                ": damping looks like a fraction; the table takes percent"});
    }
}

}  // namespace

double monotonic_damping_bound(double chord_slope) {
    return 4 * (1 + chord_slope * chord_slope) / (5 * pi);
}

std::vector<CheckMessage> check_curve_set(const CurveSetInput& input) {
    std::vector<CheckMessage> messages;
    for (const ReadProblem& problem : input.problems) {
        messages.push_back({Severity::error, problem.line, problem.what});
    }
    double largest_ratio = 0;
    for (const CurveRow& row : input.rows) largest_ratio = std::fmax(largest_ratio, row.ratio);
    RowChecker check{messages, largest_ratio > ratios_look_like_percent_above};
    for (std::size_t i = 0; i < input.rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const CurveRow* before = i > 0 ? &input.rows[i - 1] : nullptr;
        check.strain(row, input.rows[i], before);
        check.ratio(row, input.rows[i], before);
        check.stress(row, input.rows[i], before);
        check.damping(row, input.rows[i], before);
    }
    check_units(input.rows, messages);
    return messages;
}

std::string format_message(const std::string& source, const CheckMessage& message) {
    const char* kind = message.severity == Severity::error ? "error: " : "warning: ";
    return located_message(source, message.line, kind + message.text);
}

}  // namespace dampmatch_site
