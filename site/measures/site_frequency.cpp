#include "measures/site_frequency.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frequency/linear_analysis.hpp"

namespace dampmatch_site {
namespace {

constexpr double vs30_depth_m = 30.0;
constexpr double lowest_frequency_hz = 0.01;
constexpr int frequencies_per_decade = 200;

double amplitude_at(const Profile& profile, const std::vector<Sublayer>& sublayers, MotionType type, double hz) {
    return linear_surface_amplification(profile, sublayers, type, {hz}).front();
}

// The maximum of a smooth peak bracketed by [low, high], by golden sections
// to a millionth of the frequency.
double refined_peak_hz(const Profile& profile, const std::vector<Sublayer>& sublayers, MotionType type, double low,
                       double high) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = low, b = high;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = amplitude_at(profile, sublayers, type, c), fd = amplitude_at(profile, sublayers, type, d);
    while (b - a > 1e-6 * b) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = amplitude_at(profile, sublayers, type, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = amplitude_at(profile, sublayers, type, d);
        }
    }
    return 0.5 * (a + b);
}

}  // namespace

SiteMeasures profile_measures(const Profile& profile) {
    SiteMeasures measures;
    double travel_time_s = 0, travel_time_30_s = 0, depth_m = 0;
    for (const ProfileLayer& layer : profile.layers) {
        travel_time_s += layer.thickness_m / layer.vs_m_s;
        const double within_30_m = std::clamp(vs30_depth_m - depth_m, 0.0, layer.thickness_m);
        travel_time_30_s += within_30_m / layer.vs_m_s;
        depth_m += layer.thickness_m;
    }
    measures.column_depth_m = depth_m;
    if (depth_m < vs30_depth_m) {
        measures.vs30_bedrock_m = vs30_depth_m - depth_m;
        travel_time_30_s += measures.vs30_bedrock_m / profile.bedrock.vs_m_s;
    }
    measures.vs30_m_s = vs30_depth_m / travel_time_30_s;
    measures.average_vs_m_s = depth_m / travel_time_s;
    measures.quarter_wavelength_frequency_hz = measures.average_vs_m_s / (4 * depth_m);
    return measures;
}

SiteMeasures site_measures(const Profile& profile, const std::vector<Sublayer>& sublayers, MotionType type) {
    SiteMeasures measures = profile_measures(profile);
    const double highest_hz = profile.discretization.max_frequency_hz;
    std::vector<double> grid_hz;
    for (int i = 0;; ++i) {
        const double hz = lowest_frequency_hz * std::pow(10.0, static_cast<double>(i) / frequencies_per_decade);
        if (hz > highest_hz) break;
        grid_hz.push_back(hz);
    }
    if (grid_hz.size() < 3) return measures;
    const std::vector<double> amplitude = linear_surface_amplification(profile, sublayers, type, grid_hz);
    std::size_t peak = 0;
    for (std::size_t i = 1; i + 1 < grid_hz.size(); ++i) {
        if (amplitude[i] > amplitude[i - 1] && amplitude[i] >= amplitude[i + 1]) {
            peak = i;
            break;
        }
    }
    if (peak == 0) {
        peak = static_cast<std::size_t>(std::max_element(amplitude.begin(), amplitude.end()) - amplitude.begin());
        measures.fundamental_frequency_hz = grid_hz[peak];
    } else {
        measures.fundamental_frequency_hz =
            refined_peak_hz(profile, sublayers, type, grid_hz[peak - 1], grid_hz[peak + 1]);
    }
    measures.fundamental_amplification = amplitude_at(profile, sublayers, type, measures.fundamental_frequency_hz);
    return measures;
}

}  // namespace dampmatch_site
