#include "frequency/transfer_functions.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "common/finite_product.hpp"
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

// `rows` arrays of `columns` values, resized only where they differ: a
// vector resized to its own size neither allocates nor writes.
void keep_shape(std::vector<std::vector<Complex>>& arrays, std::size_t rows, std::size_t columns) {
    arrays.resize(rows);
    for (auto& row : arrays) row.resize(columns);
}

// The amplitudes are finite (the scale keeps them so): their products need no
// test for infinite operands.
Complex times(Complex x, Complex y) { return finite_product(x, y); }

const Complex i_unit(0.0, 1.0);

// Two doubles in the lanes of one register: each operation on a pair is the
// same operation on each lane, rounded as it alone would be.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairBits __attribute__((vector_size(16)));
const Pair zero_pair = {0.0, 0.0};

Pair pair_abs(Pair x) {
    const PairBits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(x) & magnitude);
}

// The larger of each lane, as std::max of finite values gives it.
Pair pair_max(Pair x, Pair y) { return x < y ? y : x; }

// The sublayer holding the input's depth and the depth's offset in it; a
// depth at the base, within its rounding, is the base's.
struct InputPlace {
    bool in_column = false;
    std::size_t sublayer = 0;
    double offset_m = 0;
};

InputPlace input_place(const std::vector<ColumnLayer>& layers, const InputDepth& input) {
    if (!input.depth_m) return {};
    double column_m = 0;
    for (const ColumnLayer& layer : layers) column_m += layer.thickness_m;
    const double depth_m = *input.depth_m;
    if (depth_m >= column_m * (1 - 1e-12)) return {};
    double top_m = 0;
    for (std::size_t m = 0; m < layers.size(); ++m) {
        if (depth_m < top_m + layers[m].thickness_m || m + 1 == layers.size()) {
            return {true, m, std::clamp(depth_m - top_m, 0.0, layers[m].thickness_m)};
        }
        top_m += layers[m].thickness_m;
    }
    return {};
}

}  // namespace

TransferFunctions transfer_functions(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                                     const std::vector<double>& frequency_hz, const ViscousDamping& viscous,
                                     const LayersAtFrequency& at_frequency, const InputDepth& input) {
    TransferFunctions result;
    transfer_functions(result, TransferParts::everything, layers, base, type, frequency_hz, viscous, at_frequency,
                       input);
    return result;
}

void transfer_functions(TransferFunctions& result, TransferParts parts, const std::vector<ColumnLayer>& layers,
                        const HalfSpace& base, MotionType type, const std::vector<double>& frequency_hz,
                        const ViscousDamping& viscous, const LayersAtFrequency& at_frequency,
                        const InputDepth& input, WorkPool* pool) {
    const std::size_t count = layers.size();
    const bool with_top = parts != TransferParts::strains;
    const bool with_strains = parts != TransferParts::tops;
    result.frequency_hz = frequency_hz;
    if (with_top) {
        keep_shape(result.top, count, frequency_hz.size());
    } else {
        result.top.clear();
    }
    if (with_strains) keep_shape(result.mid_strain_per_m, count, frequency_hz.size());
    result.base.resize(frequency_hz.size());
    result.bounded.clear();
    const InputPlace place = input_place(layers, input);
    const bool bounding = place.in_column && std::isfinite(input.max_amplification);
    const double log_bound = bounding ? std::log(input.max_amplification) : 0.0;

    const bool viscous_part = viscous.mass_proportional_1_s != 0 || viscous.stiffness_proportional_s != 0;
    // At frequencies evenly spaced from 0 Hz, each sublayer's exp(i k* h/2)
    // is stepped from the bin below's (below), taken afresh every few bins.
    const std::size_t fresh_every = 32;
    bool even = !viscous_part && !at_frequency && frequency_hz.size() > 2 && frequency_hz[0] == 0;
    for (std::size_t f = 1; even && f < frequency_hz.size(); ++f) even = frequency_hz[f] == f * frequency_hz[1];

    // The bins from f_begin to f_end, on their own: each range starts from
    // the layers as given and, where the bins are even, at a bin where the
    // exponentials are taken afresh, so that every value is the one a single
    // pass over all the bins makes.
    const auto solve_bins = [&](std::size_t f_begin, std::size_t f_end, std::vector<BoundedFrequency>& bounded) {
        std::vector<Complex> vs(count + 1), slowness(count), alpha(count);  // alpha: impedance over the one below
        std::vector<ColumnLayer> now = layers;  // at the frequency, where they depend on it
        // The G and damping each sublayer's vs was last made from: a sublayer
        // whose properties stay from one frequency to the next (below its
        // strain spectrum's peak, or past the ends of its curves) keeps its vs,
        // slowness and impedance ratios, the same numbers made again.
        std::vector<double> made_g(count), made_damping(count);
        std::vector<char> changed(count + 1, 0);
        bool made = false;
        const auto set_layer_properties = [&](double added_damping) {
            for (std::size_t m = 0; m < count; ++m) {
                const double g = now[m].shear_modulus_kpa, damping = now[m].damping + added_damping;
                changed[m] = !made || g != made_g[m] || damping != made_damping[m];
                if (!changed[m]) continue;
                made_g[m] = g;
                made_damping[m] = damping;
                vs[m] = std::sqrt(complex_modulus_kpa(g, damping, now[m].modulus_form) / layers[m].density_t_m3);
                slowness[m] = reciprocal(vs[m]);
            }
            changed[count] = !made;
            if (!made) vs[count] = complex_velocity_m_s(base);
            for (std::size_t m = 0; m < count; ++m) {
                if (!changed[m] && !changed[m + 1]) continue;
                const double below_density = m + 1 < count ? layers[m + 1].density_t_m3 : base.density_t_m3;
                alpha[m] = complex_impedance(layers[m].density_t_m3, vs[m]) / complex_impedance(below_density, vs[m + 1]);
            }
            made = true;
        };
        set_layer_properties(0.0);

        // Amplitudes are a scale exp(log_scale) times a pair of moderate size:
        // across a soft, damped sublayer the growing wave gains more than a
        // double holds (G/Gmax 1e-10 with 1 % damping: e^785 in 2 m at 25 Hz),
        // while the ratios the transfer functions are made of stay finite. The
        // scale stays 1 in columns that need none.
        // Each block of bins goes down the column a sublayer at a time, all
        // its bins side by side: one bin's chain of products from the surface
        // down no longer waits on itself, and every bin's arithmetic is the
        // one it has alone. A block's waves at each sublayer's top are kept
        // for the results below.
        const std::size_t block = std::min<std::size_t>(f_end - f_begin, 8 * fresh_every);
        const bool varying = at_frequency || viscous_part;  // properties set at each bin
        std::vector<Complex> up(count * block), down(count * block);
        std::vector<double> top_log_scale(count * block), mid_log_scale(count * block);
        std::vector<Complex> bin_slowness(varying ? count * block : 0), bin_alpha(varying ? count * block : 0);
        std::vector<Complex> a_of(block), b_of(block);
        std::vector<double> log_scale_of(block), omega_of(block);
        std::vector<Complex> per_input_of(block);  // 1 / the input motion at the bin
        std::vector<double> reference_log_of(block), below_log_of(block);
        // Whether a sublayer's top, or its mid-depth, lies below the input's depth.
        const auto below = [&](std::size_t m, bool mid) {
            if (!place.in_column || m > place.sublayer) return true;
            return m == place.sublayer && mid && 0.5 * layers[m].thickness_m > place.offset_m;
        };
        // At frequencies evenly spaced from 0 Hz, as a transform's bins are,
        // each sublayer's exp(i k* h/2) is the one of the bin below times that of
        // the spacing; taken afresh every few bins, the product drifts from it by
        // a few units in the last place at most. Only where the properties stay:
        // with properties set at each frequency, the spacing's factor of the
        // first bin's k* put a phase error of up to 1e-3 into the bins between.
        std::vector<Complex> step_factor(count), last_half_way(count);
        if (even) {
            for (std::size_t m = 0; m < count; ++m) {
                const Complex k = 2.0 * pi * frequency_hz[1] * slowness[m];
                step_factor[m] = std::exp(Complex(0.0, 1.0) * k * (0.5 * layers[m].thickness_m));
            }
        }
        for (std::size_t f0 = f_begin; f0 < f_end; f0 += block) {
            const std::size_t width = std::min(block, f_end - f0);
            for (std::size_t j = 0; j < width; ++j) {
                const std::size_t f = f0 + j;
                omega_of[j] = 2.0 * pi * frequency_hz[f];
                // At 0 Hz the column moves as a rigid body whatever its damping.
                if (at_frequency) {
                    now = layers;
                    at_frequency(frequency_hz[f], now);
                    set_layer_properties(frequency_hz[f] > 0 ? viscous_damping_ratio(viscous, frequency_hz[f]) : 0.0);
                } else if (viscous_part && frequency_hz[f] > 0) {
                    set_layer_properties(viscous_damping_ratio(viscous, frequency_hz[f]));
                }
                for (std::size_t m = 0; varying && m < count; ++m) {
                    bin_slowness[m * block + j] = slowness[m];
                    bin_alpha[m * block + j] = alpha[m];
                }
                // u = A exp(i k* z) + B exp(-i k* z) in each layer, z down from its
                // top; the free surface gives A = B.
                a_of[j] = 1.0;
                b_of[j] = 1.0;
                log_scale_of[j] = 0;
            }
            for (std::size_t m = 0; m < count; ++m) {
                const double half_thickness = 0.5 * layers[m].thickness_m;
                Complex* strain = with_strains ? result.mid_strain_per_m[m].data() + f0 : nullptr;
                // One bin across the sublayer; `last` is the half-way factor
                // of the bin below in the same run of bins.
                const auto one_bin = [&](std::size_t j, Complex& last) {
                    const std::size_t f = f0 + j, at = m * block + j;
                    Complex a = a_of[j], b = b_of[j];
                    double log_scale = log_scale_of[j];
                    up[at] = a;
                    down[at] = b;
                    top_log_scale[at] = log_scale;
                    const Complex k = omega_of[j] * (varying ? bin_slowness[at] : slowness[m]);
                    const Complex exponent = times(i_unit, k) * half_thickness;
                    Complex half_way, back;
                    if (exponent.real() < 50) {
                        half_way = even && f % fresh_every != 0 ? times(last, step_factor[m]) : std::exp(exponent);
                        last = half_way;
                        back = reciprocal(half_way);
                    } else {
                        // exp(i k* h/2) = e^grow (cos + i sin): the up-going wave's
                        // gain goes into the scale, the down-going one loses it twice.
                        const double grow = exponent.real();
                        half_way = std::polar(1.0, exponent.imag());
                        back = std::conj(half_way) * std::exp(-2.0 * grow);
                        log_scale += 2.0 * grow;
                    }
                    const Complex mid_up = times(a, half_way), mid_down = times(b, back);
                    mid_log_scale[at] = log_scale - (log_scale - top_log_scale[at]) / 2;
                    if (with_strains) strain[j] = times(times(i_unit, k), mid_up - mid_down);
                    const Complex bottom_up = times(mid_up, half_way), bottom_down = times(mid_down, back);
                    // Continuity of displacement and stress at the layer's base, the
                    // sum and the difference apart: at a contrast far beyond 1e16
                    // (1 + alpha) and (1 - alpha) would cancel the sum away.
                    const Complex ratio = varying ? bin_alpha[at] : alpha[m];
                    a = 0.5 * ((bottom_up + bottom_down) + times(ratio, bottom_up - bottom_down));
                    b = 0.5 * ((bottom_up + bottom_down) - times(ratio, bottom_up - bottom_down));
                    // The largest part, within a factor of the square root of 2 of the modulus.
                    const double size = std::max({std::abs(a.real()), std::abs(a.imag()), std::abs(b.real()), std::abs(b.imag())});
                    if (size > 1e100 || (size < 1e-100 && size > 0)) {
                        a /= size;
                        b /= size;
                        log_scale += std::log(size);
                    }
                    a_of[j] = a;
                    b_of[j] = b;
                    log_scale_of[j] = log_scale;
                };
                // Two runs of bins side by side, bins j and j + run in the two
                // lanes of a register, each lane's operations those of
                // one_bin in the same order; a pair where either lane's wave
                // grows past the scale, or needs scaling, goes through one_bin.
                constexpr std::size_t run = fresh_every;
                const std::size_t paired = width / (2 * run) * (2 * run);
                Complex last_low, last_high;
                for (std::size_t g = 0; g < paired; g += 2 * run) {
                    for (std::size_t t = 0; t < run; ++t) {
                        const std::size_t j0 = g + t, j1 = j0 + run, at0 = m * block + j0, at1 = m * block + j1;
                        const Pair omega = {omega_of[j0], omega_of[j1]};
                        const Complex s0 = varying ? bin_slowness[at0] : slowness[m];
                        const Complex s1 = varying ? bin_slowness[at1] : slowness[m];
                        const Pair kr = omega * Pair{s0.real(), s1.real()}, ki = omega * Pair{s0.imag(), s1.imag()};
                        // times(i_unit, k): (0 kr - 1 ki, 0 ki + 1 kr).
                        const Pair ikr = zero_pair * kr - ki, iki = zero_pair * ki + kr;
                        const Pair er = ikr * half_thickness, ei = iki * half_thickness;
                        if (!(er[0] < 50 && er[1] < 50)) {
                            one_bin(j0, last_low);
                            one_bin(j1, last_high);
                            continue;
                        }
                        Pair hr, hi;
                        if (even && (f0 + j0) % fresh_every != 0) {
                            const Complex step = step_factor[m];
                            const Pair lr = {last_low.real(), last_high.real()}, li = {last_low.imag(), last_high.imag()};
                            hr = lr * step.real() - li * step.imag();
                            hi = lr * step.imag() + li * step.real();
                        } else {
                            const Complex h0 = std::exp(Complex(er[0], ei[0])), h1 = std::exp(Complex(er[1], ei[1]));
                            hr = Pair{h0.real(), h1.real()};
                            hi = Pair{h0.imag(), h1.imag()};
                        }
                        last_low = {hr[0], hi[0]};
                        last_high = {hr[1], hi[1]};
                        const Pair norm = hr * hr + hi * hi;
                        const Pair back_r = hr / norm, back_i = -hi / norm;
                        const Complex a0 = a_of[j0], a1 = a_of[j1], b0 = b_of[j0], b1 = b_of[j1];
                        const Pair ar = {a0.real(), a1.real()}, ai = {a0.imag(), a1.imag()};
                        const Pair br = {b0.real(), b1.real()}, bi = {b0.imag(), b1.imag()};
                        const Pair ls = {log_scale_of[j0], log_scale_of[j1]};
                        up[at0] = a0;
                        up[at1] = a1;
                        down[at0] = b0;
                        down[at1] = b1;
                        top_log_scale[at0] = ls[0];
                        top_log_scale[at1] = ls[1];
                        const Pair mid_log = ls - (ls - ls) / 2;
                        mid_log_scale[at0] = mid_log[0];
                        mid_log_scale[at1] = mid_log[1];
                        const Pair mur = ar * hr - ai * hi, mui = ar * hi + ai * hr;
                        const Pair mdr = br * back_r - bi * back_i, mdi = br * back_i + bi * back_r;
                        if (with_strains) {
                            const Pair dr = mur - mdr, di = mui - mdi;
                            const Pair sr = ikr * dr - iki * di, si = ikr * di + iki * dr;
                            strain[j0] = {sr[0], si[0]};
                            strain[j1] = {sr[1], si[1]};
                        }
                        const Pair bur = mur * hr - mui * hi, bui = mur * hi + mui * hr;
                        const Pair bdr = mdr * back_r - mdi * back_i, bdi = mdr * back_i + mdi * back_r;
                        const Complex r0 = varying ? bin_alpha[at0] : alpha[m];
                        const Complex r1 = varying ? bin_alpha[at1] : alpha[m];
                        const Pair rr = {r0.real(), r1.real()}, ri = {r0.imag(), r1.imag()};
                        const Pair sum_r = bur + bdr, sum_i = bui + bdi, dif_r = bur - bdr, dif_i = bui - bdi;
                        const Pair tr = rr * dif_r - ri * dif_i, ti = rr * dif_i + ri * dif_r;
                        const Pair nar = 0.5 * (sum_r + tr), nai = 0.5 * (sum_i + ti);
                        const Pair nbr = 0.5 * (sum_r - tr), nbi = 0.5 * (sum_i - ti);
                        const Pair size = pair_max(pair_max(pair_abs(nar), pair_abs(nai)), pair_max(pair_abs(nbr), pair_abs(nbi)));
                        a_of[j0] = {nar[0], nai[0]};
                        a_of[j1] = {nar[1], nai[1]};
                        b_of[j0] = {nbr[0], nbi[0]};
                        b_of[j1] = {nbr[1], nbi[1]};
                        const PairBits scaled = (size > 1e100) | ((size < 1e-100) & (size > 0.0));
                        if ((scaled[0] | scaled[1]) == 0) continue;
                        for (int lane = 0; lane < 2; ++lane) {
                            const double largest = size[lane];
                            if (scaled[lane] != 0) {
                                const std::size_t j = lane == 0 ? j0 : j1;
                                a_of[j] /= largest;
                                b_of[j] /= largest;
                                log_scale_of[j] += std::log(largest);
                            }
                        }
                    }
                }
                for (std::size_t j = paired; j < width; ++j) one_bin(j, last_low);
            }
            for (std::size_t j = 0; j < width; ++j) {
                const std::size_t f = f0 + j;
                const double omega = omega_of[j];
                const Complex a = a_of[j], b = b_of[j];
                const double log_scale = log_scale_of[j];
                // The motion given, and the scale it is at. An outcrop doubles its
                // incident wave.
                Complex reference;
                double reference_log = log_scale;
                if (!place.in_column) {
                    reference = type == MotionType::outcrop ? 2.0 * a : a + b;
                } else {
                    const std::size_t there = place.sublayer * block + j;
                    const Complex exponent =
                        times(i_unit, omega * (varying ? bin_slowness[there] : slowness[place.sublayer])) *
                        place.offset_m;
                    Complex along, back;
                    if (exponent.real() < 50) {
                        along = std::exp(exponent);
                        back = reciprocal(along);
                    } else {  // as across a sublayer above
                        along = std::polar(1.0, exponent.imag());
                        back = std::conj(along) * std::exp(-2.0 * exponent.real());
                        reference_log += exponent.real();
                    }
                    reference_log += top_log_scale[there] - log_scale;
                    const Complex up_there = times(up[there], along);
                    reference = type == MotionType::outcrop ? 2.0 * up_there : up_there + times(down[there], back);
                }
                const Complex per_input = reciprocal(reference);
                // The bound's factor, in log, on everything below the input's depth.
                double below_log = 0;
                if (bounding) {
                    double largest_log = -std::numeric_limits<double>::infinity();
                    const auto consider = [&](Complex value, double value_log) {
                        const double size = std::abs(times(value, per_input));
                        if (size > 0) largest_log = std::max(largest_log, std::log(size) + (value_log - reference_log));
                    };
                    for (std::size_t m = place.sublayer + 1; m < count; ++m)
                        consider(up[m * block + j] + down[m * block + j], top_log_scale[m * block + j]);
                    consider(a + b, log_scale);
                    if (largest_log > log_bound) {
                        below_log = log_bound - largest_log;
                        bounded.push_back({frequency_hz[f], std::exp(std::min(largest_log, 700.0))});
                    }
                }
                result.base[f] = times(a + b, per_input);
                const double base_shift = (log_scale - reference_log) + below_log;
                if (base_shift != 0) result.base[f] *= std::exp(base_shift);
                per_input_of[j] = per_input;
                reference_log_of[j] = reference_log;
                below_log_of[j] = below_log;
            }
            // Each sublayer's values per unit input, a sublayer at a time.
            for (std::size_t m = 0; m < count; ++m) {
                const bool strain_below = below(m, true), top_below = below(m, false);
                Complex* strain = with_strains ? result.mid_strain_per_m[m].data() + f0 : nullptr;
                Complex* top = with_top ? result.top[m].data() + f0 : nullptr;
                for (std::size_t j = 0; with_strains && j < width; ++j) {
                    strain[j] = times(strain[j], per_input_of[j]);
                    // Below 1 where the column swallowed the wave on its way down.
                    const double shift =
                        (mid_log_scale[m * block + j] - reference_log_of[j]) + (strain_below ? below_log_of[j] : 0.0);
                    if (shift != 0) strain[j] *= std::exp(shift);
                }
                for (std::size_t j = 0; with_top && j < width; ++j) {
                    top[j] = times(up[m * block + j] + down[m * block + j], per_input_of[j]);
                    const double shift =
                        (top_log_scale[m * block + j] - reference_log_of[j]) + (top_below ? below_log_of[j] : 0.0);
                    if (shift != 0) top[j] *= std::exp(shift);
                }
            }
        }
    };
    const std::size_t bins = frequency_hz.size();
    const std::size_t range_bins = 8 * fresh_every;
    const std::size_t ranges = (bins + range_bins - 1) / range_bins;
    if (!pool || pool->threads() < 2 || ranges < 2) {
        solve_bins(0, bins, result.bounded);
        return;
    }
    std::vector<std::vector<BoundedFrequency>> bounded(ranges);
    pool->run(ranges, [&](std::size_t r, std::size_t) {
        solve_bins(r * range_bins, std::min(bins, (r + 1) * range_bins), bounded[r]);
    });
    for (const std::vector<BoundedFrequency>& range : bounded)
        result.bounded.insert(result.bounded.end(), range.begin(), range.end());
}

}  // namespace dampmatch_site
