#include "spectra/fourier.hpp"

#include <stdexcept>

namespace dampmatch_site {

std::size_t fft_length(std::size_t minimum) {
    std::size_t n = 1;
    while (n < minimum) n *= 2;
    return n;
}

Spectrum forward_spectrum(const std::vector<double>&, double, std::size_t) { throw std::logic_error("not built yet"); }

std::vector<double> inverse_spectrum(const Spectrum&, std::size_t, double, std::size_t) {
    throw std::logic_error("not built yet");
}

std::vector<double> konno_ohmachi(const std::vector<double>&, const std::vector<double>&, const std::vector<double>&,
                                  double) {
    throw std::logic_error("not built yet");
}

}  // namespace dampmatch_site
