#pragma once
// The soil column as the frequency-domain methods see it: linear visco-elastic
// sublayers with a complex shear modulus G* = G (1 + 2 i damping), over a
// half-space.
#include <complex>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

struct ColumnLayer {
    double thickness_m = 0;
    double density_t_m3 = 0;
    double shear_modulus_kpa = 0;
    double damping = 0;  // a fraction
};

struct HalfSpace {
    double density_t_m3 = 0;
    double vs_m_s = 0;
    double damping = 0;  // a fraction
};

// The properties a frequency-domain method gives a sublayer.
struct SoilProperties {
    double g_gmax = 1;
    double damping_percent = 0;
};

inline std::complex<double> complex_modulus_kpa(double shear_modulus_kpa, double damping) {
    return shear_modulus_kpa * std::complex<double>(1.0, 2.0 * damping);
}

// The sublayers with the given properties, one for one.
std::vector<ColumnLayer> column_layers(const std::vector<Sublayer>& sublayers,
                                       const std::vector<SoilProperties>& properties);

HalfSpace half_space(const Bedrock& bedrock);

}  // namespace dampmatch_site
