#pragma once
// The soil column as the frequency-domain methods see it: linear visco-elastic
// sublayers with a complex shear modulus G* = G (1 + 2 i damping), over a
// half-space.
#include <complex>
#include <functional>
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

// Sublayers whose G and damping depend on frequency: rewrites the layers'
// shear_modulus_kpa and damping for that frequency (Hz), the layers' other
// fields as they were. Empty: the same at every frequency.
using LayersAtFrequency = std::function<void(double frequency_hz, std::vector<ColumnLayer>& layers)>;

// The sublayers with the given properties, one for one.
std::vector<ColumnLayer> column_layers(const std::vector<Sublayer>& sublayers,
                                       const std::vector<SoilProperties>& properties);

HalfSpace half_space(const Bedrock& bedrock);

}  // namespace dampmatch_site
