#include "frequency/amplification_bound.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/number_text.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {
namespace {

struct Band {
    double from_hz = 0;
    double to_hz = 0;
    double largest = 0;
};

// At most this many bands are named one by one.
constexpr std::size_t named_bands = 4;

std::string band_text(const Band& band) {
    const std::string range = band.from_hz == band.to_hz
                                  ? number_text(band.from_hz, 4)
                                  : number_text(band.from_hz, 4) + "-" + number_text(band.to_hz, 4);
    return range + " Hz (up to " + number_text(band.largest, 3) + ")";
}

// `next_to(a, b)`: bins a and b neighbours, b above a; `bins`: how many the
// grid has up to max_frequency_hz.
template <typename NextTo>
std::string bound_warning(const std::vector<BoundedFrequency>& bounded, const BoundedInput& input, NextTo next_to,
                          std::size_t bins, double max_frequency_hz) {
    if (bounded.empty()) return "";
    std::vector<Band> bands;
    Band above;
    std::size_t in_band = 0, beyond = 0;
    for (const BoundedFrequency& bin : bounded) {
        if (bin.frequency_hz > max_frequency_hz) {
            if (beyond == 0) above.from_hz = bin.frequency_hz;
            above.to_hz = bin.frequency_hz;
            above.largest = std::max(above.largest, bin.amplification);
            ++beyond;
            continue;
        }
        ++in_band;
        if (!bands.empty() && next_to(bands.back().to_hz, bin.frequency_hz)) {
            bands.back().to_hz = bin.frequency_hz;
            bands.back().largest = std::max(bands.back().largest, bin.amplification);
        } else {
            bands.push_back({bin.frequency_hz, bin.frequency_hz, bin.amplification});
        }
    }
    const double bound = input.depth.max_amplification;
    const double depth_m = input.depth.depth_m.value_or(0.0);
    if (bins > 0 && 2 * in_band > bins) {
        double largest = 0;
        for (const Band& band : bands) largest = std::max(largest, band.largest);
        throw InputError(input.bound_key + " " + number_text(bound) + ": taking the motion down from " +
                         input.depth_key + " " + number_text(depth_m) + " m needs more amplification at " +
                         std::to_string(in_band) + " of the " + std::to_string(bins) + " frequencies up to " +
                         number_text(max_frequency_hz) + " Hz (up to " + number_text(largest, 3) +
                         "): the motion below that depth would be more the bound's than the record's; a shallower "
                         "column, a larger bound, or a record filtered to the band the column passes");
    }
    std::string text = "the motion taken down from " + input.depth_key + " " + number_text(depth_m) +
                       " m needed amplifications above the bound of " + number_text(bound) + " (" + input.bound_key +
                       "), which the motions, strains and stresses below that depth were cut to: ";
    if (in_band > 0) {
        text += "at " + std::to_string(in_band) + " of the " + std::to_string(bins) + " frequencies up to " +
                number_text(max_frequency_hz) + " Hz, ";
        for (std::size_t k = 0; k < bands.size() && k < named_bands; ++k) text += (k > 0 ? ", " : "") + band_text(bands[k]);
        if (bands.size() > named_bands) text += " and " + std::to_string(bands.size() - named_bands) + " more bands";
        if (beyond > 0) text += "; ";
    }
    if (beyond > 0) {
        text += "at " + std::to_string(beyond) + " frequencies above " + number_text(max_frequency_hz) +
                " Hz (the band the sublayers resolve), " + band_text(above);
    }
    return text;
}

}  // namespace

std::string amplification_bound_warning(const std::vector<BoundedFrequency>& bounded, const BoundedInput& input,
                                        double df_hz, double max_frequency_hz) {
    const std::size_t bins = df_hz > 0 ? static_cast<std::size_t>(std::floor(max_frequency_hz / df_hz)) : 0;
    return bound_warning(
        bounded, input, [df_hz](double below, double hz) { return hz - below < 1.5 * df_hz; }, bins,
        max_frequency_hz);
}

std::string amplification_bound_warning(const std::vector<BoundedFrequency>& bounded, const BoundedInput& input,
                                        const std::vector<double>& frequency_hz, double max_frequency_hz) {
    const std::size_t bins = static_cast<std::size_t>(
        std::count_if(frequency_hz.begin(), frequency_hz.end(), [&](double hz) { return hz > 0 && hz <= max_frequency_hz; }));
    // Neighbours on the grid: nothing of it lies between them.
    const auto next_to = [&](double below, double hz) {
        const auto after = std::upper_bound(frequency_hz.begin(), frequency_hz.end(), below);
        return after != frequency_hz.end() && *after == hz;
    };
    return bound_warning(bounded, input, next_to, bins, max_frequency_hz);
}

}  // namespace dampmatch_site
