// Speed of the site library's signal processing on an 8192-sample motion:
// response spectra, Konno-Ohmachi smoothing, the transforms and the built-in
// motion. Besides the time, every case reports allocs/call, heap allocations
// per call from the replaced operator new.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "heap_counter.hpp"
#include "motion/synthetic_motion.hpp"
#include "spectra/fourier.hpp"
#include "spectra/response_spectrum.hpp"

namespace {

using namespace dampmatch_site;

constexpr std::size_t motion_samples = 8192;

// The built-in motion of a larger source, cut or padded to 8192 samples (41 s).
const Motion& motion() {
    static const Motion m = [] {
        Motion built = synthetic_motion({7.0, 20.0, 1});
        built.accel_g.resize(motion_samples, 0.0);
        return built;
    }();
    return m;
}

void count_allocations(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs/call"] = static_cast<double>(heap_counter::allocation_count() - before) /
                                    static_cast<double>(state.iterations());
}

void PseudoSpectralAcceleration(benchmark::State& state) {
    const std::vector<double> periods = spectrum_periods();
    const std::uint64_t before = heap_counter::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pseudo_spectral_acceleration(motion().accel_g, motion().dt_s, periods));
    }
    count_allocations(state, before);
    // Seconds per step of one oscillator ("6n" is 6 ns).
    state.counters["s/sample/period"] =
        benchmark::Counter(static_cast<double>(motion_samples * periods.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PseudoSpectralAcceleration)->Unit(benchmark::kMillisecond);

// The motion's amplitude spectrum padded four times: 16385 bins of 0.0061 Hz.
struct Amplitudes {
    std::vector<double> frequency_hz, amplitude;
};

const Amplitudes& amplitudes() {
    static const Amplitudes a = [] {
        const Spectrum spectrum = forward_spectrum(motion().accel_g, motion().dt_s, 4 * motion_samples);
        Amplitudes built;
        for (std::size_t k = 0; k < spectrum.values.size(); ++k) {
            built.frequency_hz.push_back(k * spectrum.df_hz);
            built.amplitude.push_back(std::abs(spectrum.values[k]));
        }
        return built;
    }();
    return a;
}

// Arg 0: 4000 frequencies spaced evenly in log from 0.1 to 50 Hz; arg 1: every
// bin from 0.1 Hz to 25 Hz (4079), where the windows are widest on average.
void KonnoOhmachi(benchmark::State& state) {
    std::vector<double> at;
    if (state.range(0) == 0) {
        for (int j = 0; j < 4000; ++j) at.push_back(0.1 * std::pow(500.0, j / 3999.0));
    } else {
        for (double f : amplitudes().frequency_hz)
            if (f >= 0.1 && f <= 25) at.push_back(f);
    }
    const std::uint64_t before = heap_counter::allocation_count();
    for (auto _ : state) {
        benchmark::DoNotOptimize(konno_ohmachi(amplitudes().frequency_hz, amplitudes().amplitude, at));
    }
    count_allocations(state, before);
    state.counters["outputs"] = static_cast<double>(at.size());
    state.counters["bins"] = static_cast<double>(amplitudes().frequency_hz.size());
}
BENCHMARK(KonnoOhmachi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ForwardAndInverseSpectrum(benchmark::State& state) {
    const std::size_t length = fft_length(2 * motion_samples);
    const std::uint64_t before = heap_counter::allocation_count();
    for (auto _ : state) {
        const Spectrum spectrum = forward_spectrum(motion().accel_g, motion().dt_s, length);
        benchmark::DoNotOptimize(inverse_spectrum(spectrum, length, motion().dt_s, motion_samples));
    }
    count_allocations(state, before);
}
BENCHMARK(ForwardAndInverseSpectrum)->Unit(benchmark::kMicrosecond);

void SyntheticMotion(benchmark::State& state) {
    const std::uint64_t before = heap_counter::allocation_count();
    for (auto _ : state) benchmark::DoNotOptimize(synthetic_motion({6.5, 20.0, 1}));
    count_allocations(state, before);
}
BENCHMARK(SyntheticMotion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
