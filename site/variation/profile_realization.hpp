#pragma once
// One realization of a varied profile: its depth to rock, its layer
// boundaries, each layer's velocity and how far its curves move, all drawn
// from the realization's own seed.
#include <cstdint>
#include <optional>

#include "profile/profile.hpp"
#include "variation/curve_variation.hpp"
#include "variation/velocity_variation.hpp"

namespace dampmatch_site {

// The depth to rock drawn uniformly between these (m).
struct RockDepthRange {
    double min_m = 0;
    double max_m = 0;
};

// What varies; what is not set stays as the profile gives it.
struct ProfileVariation {
    std::optional<VelocityVariation> velocity;
    std::optional<LayeringRate> layering;  // none: the profile's own boundaries
    std::optional<RockDepthRange> rock_depth;
    std::optional<CurveVariation> curves;
};

// The profile's layers are the medians: a realized layer takes the
// properties of the profile's layer at its mid-depth (the deepest one below
// the profile's bottom), its velocity varied about that layer's and kept at
// most the bedrock's.
Profile realize_profile(const Profile& median, const ProfileVariation& variation, std::uint64_t study_seed,
                        std::uint64_t index);

}  // namespace dampmatch_site
