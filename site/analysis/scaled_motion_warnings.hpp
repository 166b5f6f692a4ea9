#pragma once
// A motion scaled beyond what the earth has shown: a warning, the run goes on.
#include <string>
#include <vector>

namespace dampmatch_site {

// One warning when the peak is above 2 g, naming the option ("--scale-pga");
// none otherwise.
std::vector<std::string> scaled_peak_warnings(double pga_g, const std::string& option);

}  // namespace dampmatch_site
