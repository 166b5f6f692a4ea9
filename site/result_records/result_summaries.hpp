#pragma once
// What every method derives from its histories and sublayers once the run is
// done, so that the writers only read.
#include <string>
#include <vector>

#include "profile/profile.hpp"
#include "result_records/site_results.hpp"

namespace dampmatch_site {

// Input and surface PSA at the standard periods, and their ratio: of the
// motion a method was run on and of its surface histories.
ResponseSpectra response_spectra(const Motion& motion, const SurfaceHistories& surface);

// The same with the input's PSA at the standard periods already known, as
// every method run on one motion shares it.
ResponseSpectra response_spectra(const std::vector<double>& input_psa_g, const std::vector<double>& surface_accel_g,
                                 double dt_s, int threads = 1);

// What the sublayer's soil is, beside what the method found in it: the stress
// a model layer's curves were made at and their reference strain.
void describe_sublayer_soil(SublayerResult& result, const Sublayer& sublayer);

// What follows from a sublayer's stresses and properties once the method has
// filled them: σ'm in place, τmax / σ'v, the strain-compatible Vs; and the
// base's depth and Vs.
void complete_profile_results(SiteResults& results, const Profile& profile);

// The extremes of each layer's sublayers.
std::vector<LayerResult> layer_results(const Profile& profile, const std::vector<SublayerResult>& sublayers);

// For every method: one warning for each layer whose strains reached the
// last strain of its curves (`largest_strain_percent`, one a layer), saying
// what the method does beyond it: the nonlinear model holds the stress of
// that last point (a plateau), the equivalent-linear iterations keep its G
// and damping, the linear method its smallest-strain ones. Either way the
// layer's larger strains come from no measured curve.
std::vector<std::string> past_last_strain_warnings(const Profile& profile,
                                                   const std::vector<double>& largest_strain_percent,
                                                   const std::string& method);

// Each layer's largest strain, from its sublayers'.
std::vector<double> largest_layer_strains(const std::vector<LayerResult>& layers);

}  // namespace dampmatch_site
