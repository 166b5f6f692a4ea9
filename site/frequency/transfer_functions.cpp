#include "frequency/transfer_functions.hpp"

#include <cmath>
#include <cstddef>

#include "common/pi.hpp"

namespace dampmatch_site {
namespace {

using Complex = std::complex<double>;

Complex complex_impedance(double density, Complex vs) { return density * vs; }

// 1 / z without the library division's care for infinities, which the
// amplitudes here never reach; it is most of the time otherwise.
Complex reciprocal(Complex z) {
    const double norm = z.real() * z.real() + z.imag() * z.imag();
    return {z.real() / norm, -z.imag() / norm};
}

}  // namespace

TransferFunctions transfer_functions(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                                     const std::vector<double>& frequency_hz, const ViscousDamping& viscous) {
    const std::size_t count = layers.size();
    TransferFunctions result;
    result.frequency_hz = frequency_hz;
    result.top.assign(count, std::vector<Complex>(frequency_hz.size()));
    result.mid_strain_per_m.assign(count, std::vector<Complex>(frequency_hz.size()));
    result.base.resize(frequency_hz.size());

    std::vector<Complex> vs(count + 1), slowness(count), alpha(count);  // alpha: impedance over the one below
    const auto set_layer_properties = [&](double added_damping) {
        for (std::size_t m = 0; m < count; ++m) {
            vs[m] = std::sqrt(complex_modulus_kpa(layers[m].shear_modulus_kpa, layers[m].damping + added_damping) /
                              layers[m].density_t_m3);
        }
        vs[count] = base.vs_m_s * std::sqrt(Complex(1.0, 2.0 * base.damping));
        for (std::size_t m = 0; m < count; ++m) slowness[m] = reciprocal(vs[m]);
        for (std::size_t m = 0; m < count; ++m) {
            const double below_density = m + 1 < count ? layers[m + 1].density_t_m3 : base.density_t_m3;
            alpha[m] = complex_impedance(layers[m].density_t_m3, vs[m]) / complex_impedance(below_density, vs[m + 1]);
        }
    };
    const bool viscous_part = viscous.mass_proportional_1_s != 0 || viscous.stiffness_proportional_s != 0;
    set_layer_properties(0.0);

    std::vector<Complex> up(count), down(count);
    for (std::size_t f = 0; f < frequency_hz.size(); ++f) {
        const double omega = 2.0 * pi * frequency_hz[f];
        // At 0 Hz the column moves as a rigid body whatever its damping.
        if (viscous_part && frequency_hz[f] > 0) set_layer_properties(viscous_damping_ratio(viscous, frequency_hz[f]));
        // u = A exp(i k* z) + B exp(-i k* z) in each layer, z down from its
        // top; the free surface gives A = B.
        Complex a = 1.0, b = 1.0;
        for (std::size_t m = 0; m < count; ++m) {
            up[m] = a;
            down[m] = b;
            const Complex k = omega * slowness[m];
            const Complex half_way = std::exp(Complex(0.0, 1.0) * k * (0.5 * layers[m].thickness_m));
            const Complex back = reciprocal(half_way);
            const Complex mid_up = a * half_way, mid_down = b * back;
            result.mid_strain_per_m[m][f] = Complex(0.0, 1.0) * k * (mid_up - mid_down);
            const Complex bottom_up = mid_up * half_way, bottom_down = mid_down * back;
            // Continuity of displacement and stress at the layer's base.
            a = 0.5 * (bottom_up * (1.0 + alpha[m]) + bottom_down * (1.0 - alpha[m]));
            b = 0.5 * (bottom_up * (1.0 - alpha[m]) + bottom_down * (1.0 + alpha[m]));
        }
        // The outcrop of the half-space doubles its incident wave.
        const Complex per_input = reciprocal(type == MotionType::outcrop ? 2.0 * a : a + b);
        result.base[f] = (a + b) * per_input;
        for (std::size_t m = 0; m < count; ++m) {
            result.top[m][f] = (up[m] + down[m]) * per_input;
            result.mid_strain_per_m[m][f] *= per_input;
        }
    }
    return result;
}

}  // namespace dampmatch_site
