// The branch's arithmetic alone, below the entry points: the fourth power in
// each form, and one residual evaluation, the unit of a root search. A loop
// update can cost no less than its residual evaluations (residuals/loop in
// dampmatch_bench) times the residual's time: the floor bench/README.md
// reports the loop cases against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "hysteresis/fourth_power.hpp"
#include "hysteresis/loop_branch.hpp"
#include "split_mix64.hpp"

namespace {

// Offsets along a chord as the example layer's shallow cycles produce them.
const std::vector<double>& arguments() {
    static const std::vector<double> values = [] {
        testing_host::SplitMix64 random{42};
        std::vector<double> v(4096);
        for (double& u : v) u = std::ldexp(random.symmetric(), -7 - static_cast<int>(random.next() % 20));
        return v;
    }();
    return values;
}

template <double (*Power)(double)>
void run_power(benchmark::State& state) {
    const std::vector<double>& v = arguments();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Power(v[k]));
        k = (k + 1) & 4095;
    }
}

double pow_itself(double u) { return std::pow(u, 4.0); }

void BM_FourthPowerPow(benchmark::State& state) { run_power<pow_itself>(state); }
void BM_FourthPowerSplit(benchmark::State& state) { run_power<fourth_power_split>(state); }
void BM_FourthPowerFused(benchmark::State& state) {
    if (!fused_multiply_add_available()) {
        state.SkipWithError("no fused multiply-add here");
        return;
    }
    run_power<fourth_power_fused>(state);
}

__attribute__((flatten)) double residual_split(const LoopResidual& residual, double x) {
    return residual.at<SplitProduct>(x);
}

#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
__attribute__((target("fma"), flatten)) double residual_fused(const LoopResidual& residual, double x) {
    return residual.at<FusedProduct>(x);
}
#else
double residual_fused(const LoopResidual& residual, double x) { return residual_split(residual, x); }
#endif

// The worked example's unloading branch, evaluated across its bracket.
void BM_Residual(benchmark::State& state) {
    const double angle = std::atan(0.6) + 3.141592653589793;
    const LoopCurve curve{angle, 0.0005, 0.0, 0.0, 8329208.107, -67.96633816, 7.702851658e-5};
    const LoopResidual residual = prepare_residual(curve, std::cos(angle));
    std::vector<double> x(4096);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = -0.0006 + 0.0012 * static_cast<double>(k) / 4096.0;
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fused_multiply_add_available() ? residual_fused(residual, x[k])
                                                                : residual_split(residual, x[k]));
        k = (k + 1) & 4095;
    }
}

}  // namespace

BENCHMARK(BM_FourthPowerPow);
BENCHMARK(BM_FourthPowerSplit);
BENCHMARK(BM_FourthPowerFused);
BENCHMARK(BM_Residual);

BENCHMARK_MAIN();
