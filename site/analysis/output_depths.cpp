#include "analysis/output_depths.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/number_text.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {

void check_output_depth_count(std::size_t depths, const std::string& key) {
    if (depths <= max_output_depths) return;
    throw InputError(key + ": " + std::to_string(depths) + " depths, more than " + std::to_string(max_output_depths) +
                     " (each holds and writes the whole motion three times): fewer depths");
}

void check_output_depths(const std::vector<double>& depths_m, const Profile& profile, const std::string& key) {
    check_output_depth_count(depths_m.size(), key);
    double column_m = 0;
    for (const ProfileLayer& layer : profile.layers) column_m += layer.thickness_m;
    for (std::size_t i = 0; i < depths_m.size(); ++i) {
        const double depth_m = depths_m[i];
        char text[200];
        if (!(depth_m >= 0 && depth_m <= column_m)) {
            std::snprintf(text, sizeof text, ": %.10g m is not a depth in the profile (0 to %.6g m, the base)", depth_m,
                          column_m);
            throw InputError(key + text);
        }
        if (std::find(depths_m.begin(), depths_m.begin() + static_cast<std::ptrdiff_t>(i), depth_m) !=
            depths_m.begin() + static_cast<std::ptrdiff_t>(i)) {
            std::snprintf(text, sizeof text, ": %.10g m is given twice", depth_m);
            throw InputError(key + text);
        }
    }
}

std::vector<double> unsigned_zero_depths(std::vector<double> depths_m) {
    for (double& depth_m : depths_m) depth_m = depth_m == 0 ? 0.0 : depth_m;
    return depths_m;
}

void check_input_depth(const Profile& profile, const BoundedInput& input) {
    if (!input.depth.depth_m) return;
    check_output_depths({*input.depth.depth_m}, profile, input.depth_key);
    const double bound = input.depth.max_amplification;
    if (!(bound >= 1) || !std::isfinite(bound)) {
        throw InputError(input.bound_key + " " + number_text(bound) +
                         ": the bound on the amplification below the motion's depth is a finite number of at least 1");
    }
}

}  // namespace dampmatch_site
