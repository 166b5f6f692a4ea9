#pragma once
// What every method derives from its histories and sublayers once the run is
// done, so that the writers only read.
#include "profile/profile.hpp"
#include "results/site_results.hpp"

namespace dampmatch_site {

// Input and surface PSA at the standard periods, and their ratio.
ResponseSpectra response_spectra(const SurfaceHistories& surface, double dt_s);

// The extremes of each layer's sublayers.
std::vector<LayerResult> layer_results(const Profile& profile, const std::vector<SublayerResult>& sublayers);

}  // namespace dampmatch_site
