// Speed of random-vibration site response on the built-in example profile
// under the built-in point source's spectrum (M 6.5 at 20 km, and a near
// M 7.5 at 5 km that softens the column more): the linear and the
// equivalent-linear run (to its fixed point), and the RVT response spectrum
// of one spectrum at 100 periods, the piece every run ends with twice.
#include <benchmark/benchmark.h>

#include <vector>

#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "rvt/rvt_response_spectrum.hpp"
#include "rvt/rvt_site_response.hpp"
#include "spectra/response_spectrum.hpp"

namespace {

using namespace dampmatch_site;

void RvtRun(benchmark::State& state, double magnitude, double distance_km, bool equivalent_linear) {
    const Profile profile = builtin_profile();
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile);
    const RvtMotion motion = point_source_rvt_motion({magnitude, distance_km, 1});
    RvtSiteOptions options;
    options.equivalent_linear = equivalent_linear;
    options.magnitude = magnitude;
    int iterations = 0;
    for (auto _ : state) {
        const RvtSiteResults results = run_rvt_site(profile, sublayers, motion, MotionType::outcrop, options);
        iterations = results.iterations;
        benchmark::DoNotOptimize(results.surface_psa_g.data());
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK_CAPTURE(RvtRun, linear, 6.5, 20.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RvtRun, equivalent_linear, 6.5, 20.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RvtRun, equivalent_linear_near, 7.5, 5.0, true)->Unit(benchmark::kMillisecond);

void RvtResponseSpectrum(benchmark::State& state) {
    const RvtMotion motion = point_source_rvt_motion({});
    const std::vector<double> periods = spectrum_periods();
    for (auto _ : state) {
        const RvtSpectrum spectrum = rvt_response_spectrum(motion.frequency_hz, motion.fas_g_s, motion.duration_s,
                                                           periods, PeakFactorMethod::cartwright_longuet_higgins);
        benchmark::DoNotOptimize(spectrum.psa.data());
    }
}
BENCHMARK(RvtResponseSpectrum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
