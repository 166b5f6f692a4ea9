#include "spectra/response_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/index_team.hpp"
#include "common/pi.hpp"

namespace dampmatch_site {

std::vector<double> spectrum_periods() {
    const int count = 100;
    std::vector<double> periods(count);
    for (int i = 0; i < count; ++i) periods[i] = 0.01 * std::pow(10.0, 3.0 * i / (count - 1));
    periods.back() = 10.0;
    return periods;
}

namespace {

// One step of u'' + 2 xi w u' + w^2 u = -a, with a linear between a_i and
// a_i+1: [u, v]_i+1 = A [u, v]_i + B [a_i, a_i+1], exact for any step length.
// B is a difference of terms of order 1 / (w^3 dt) for a result of order dt^2,
// so digits cancel as w dt shrinks: about 1e-9 relative at 10 s and 1e-6 at
// 100 s for a step of 0.005 s, far below what the spectrum is read to.
struct StepMatrices {
    double a11, a12, a21, a22;
    double b11, b12, b21, b22;
};

StepMatrices step_matrices(double omega, double damping, double dt) {
    const double root = std::sqrt(1 - damping * damping);
    const double omega_d = omega * root;
    const double e = std::exp(-damping * omega * dt);
    const double s = std::sin(omega_d * dt);
    const double c = std::cos(omega_d * dt);
    const double w2 = omega * omega;
    const double w3 = w2 * omega;

    StepMatrices m;
    m.a11 = e * (damping / root * s + c);
    m.a12 = e * s / omega_d;
    m.a21 = -omega / root * e * s;
    m.a22 = e * (c - damping / root * s);

    const double p = (2 * damping * damping - 1) / (w2 * dt);
    const double q = 2 * damping / (w3 * dt);
    const double c_minus = c - damping / root * s;
    const double s_plus = omega_d * s + damping * omega * c;
    m.b11 = e * ((p + damping / omega) * s / omega_d + (q + 1 / w2) * c) - q;
    m.b12 = -e * (p * s / omega_d + q * c) - 1 / w2 + q;
    m.b21 = e * ((p + damping / omega) * c_minus - (q + 1 / w2) * s_plus) + 1 / (w2 * dt);
    m.b22 = -e * (p * c_minus - q * s_plus) - 1 / (w2 * dt);
    return m;
}

// `lanes` oscillators of one step split count followed through the record
// side by side: each lane is the same operations in the same order as one
// oscillator alone, so its peak is the same to the bit, while the lanes'
// independent chains of multiplications overlap.
template <int lanes>
__attribute__((always_inline)) inline void peak_displacements(const std::vector<double>& accel, int splits, const StepMatrices* m, double* peak) {
    double u[lanes] = {}, v[lanes] = {}, top[lanes] = {};
    for (std::size_t i = 0; i + 1 < accel.size(); ++i) {
        const double slope = (accel[i + 1] - accel[i]) / splits;
        for (int k = 0; k < splits; ++k) {
            const double a0 = accel[i] + slope * k;
            const double a1 = k + 1 == splits ? accel[i + 1] : accel[i] + slope * (k + 1);
            for (int l = 0; l < lanes; ++l) {
                const double u_next = m[l].a11 * u[l] + m[l].a12 * v[l] + m[l].b11 * a0 + m[l].b12 * a1;
                const double v_next = m[l].a21 * u[l] + m[l].a22 * v[l] + m[l].b21 * a0 + m[l].b22 * a1;
                u[l] = u_next;
                v[l] = v_next;
                top[l] = std::max(top[l], std::abs(u[l]));
            }
        }
    }
    for (int l = 0; l < lanes; ++l) peak[l] = top[l];
}

// The lanes fill AVX registers where the processor has them (without fused
// multiply-adds, so the arithmetic stays the same), SSE registers elsewhere.
// The choice is made by a resolver that runs before ThreadSanitizer's runtime
// is up, so sanitized builds take the default alone.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DAMPMATCH_NO_TARGET_CLONES
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define DAMPMATCH_NO_TARGET_CLONES
#endif
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(DAMPMATCH_NO_TARGET_CLONES)
__attribute__((target_clones("avx2", "default")))
#endif
void lanes_of_peak_displacements(int lanes, const std::vector<double>& accel, int splits, const StepMatrices* m,
                                 double* peak) {
    switch (lanes) {
        case 8: return peak_displacements<8>(accel, splits, m, peak);
        case 4: return peak_displacements<4>(accel, splits, m, peak);
        case 2: return peak_displacements<2>(accel, splits, m, peak);
        default: return peak_displacements<1>(accel, splits, m, peak);
    }
}

}  // namespace

// The oscillator starts at rest with the record and is followed to its last
// sample, as response spectra are conventionally defined. Where the period is
// shorter than ten steps, each step is split so that the peak is looked for
// at least ten times a period; the input stays the same straight line within
// the step, so the response stays exact. Far below the step the response
// follows the input itself and ten looks per step suffice. Periods of the
// same split count run up to eight at a time.
std::vector<double> pseudo_spectral_acceleration(const std::vector<double>& accel, double dt_s,
                                                 const std::vector<double>& period_s, double damping, int threads) {
    if (!(dt_s > 0)) throw std::invalid_argument("pseudo_spectral_acceleration: time step " + std::to_string(dt_s));
    if (!(damping >= 0 && damping < 1))
        throw std::invalid_argument("pseudo_spectral_acceleration: damping " + std::to_string(damping));
    const std::size_t count = period_s.size();
    std::vector<int> splits(count);
    std::vector<StepMatrices> matrices(count);
    for (std::size_t j = 0; j < count; ++j) {
        if (!(period_s[j] > 0))
            throw std::invalid_argument("pseudo_spectral_acceleration: period " + std::to_string(period_s[j]));
        const double omega = 2 * pi / period_s[j];
        splits[j] = static_cast<int>(std::min(10.0, std::ceil(10 * dt_s / period_s[j])));
        matrices[j] = step_matrices(omega, damping, dt_s / splits[j]);
    }
    struct Lanes {
        std::size_t first;
        int count;
    };
    std::vector<Lanes> groups;
    for (std::size_t j = 0; j < count;) {
        std::size_t same = 1;
        while (same < 8 && j + same < count && splits[j + same] == splits[j]) ++same;
        const int lanes = same == 8 ? 8 : same >= 4 ? 4 : same >= 2 ? 2 : 1;
        groups.push_back({j, lanes});
        j += static_cast<std::size_t>(lanes);
    }
    // Each group of periods writes its own peaks: the same bits on any
    // number of threads.
    std::vector<double> peak(count, 0.0);
    auto group_peaks = [&](std::size_t g) {
        const std::size_t j = groups[g].first;
        lanes_of_peak_displacements(groups[g].count, accel, splits[j], &matrices[j], &peak[j]);
    };
    IndexTeam team(groups.size(), threads);
    team.run(group_peaks);
    std::vector<double> psa(count);
    for (std::size_t j = 0; j < count; ++j) {
        const double omega = 2 * pi / period_s[j];
        psa[j] = omega * omega * peak[j];
    }
    return psa;
}

}  // namespace dampmatch_site
