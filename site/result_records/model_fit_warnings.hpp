#pragma once
// What a run through a Masing library says of the layers whose curves its fit
// cannot follow: by the criterion `dampmatch check --library` warns by, one
// warning a layer, naming it (and for a curve model, whose curves change from
// sublayer to sublayer, the worst sublayer) and the misfit.
#include <string>
#include <vector>

#include "result_records/site_results.hpp"

namespace dampmatch_site {

std::vector<std::string> model_fit_warnings(const std::vector<LayerResult>& layers);

}  // namespace dampmatch_site
