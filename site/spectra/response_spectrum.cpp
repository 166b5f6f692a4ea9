#include "spectra/response_spectrum.hpp"

#include <stdexcept>

namespace dampmatch_site {

std::vector<double> spectrum_periods() { throw std::logic_error("not built yet"); }

std::vector<double> pseudo_spectral_acceleration(const std::vector<double>&, double, const std::vector<double>&,
                                                 double) {
    throw std::logic_error("not built yet");
}

}  // namespace dampmatch_site
