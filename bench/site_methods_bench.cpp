// Speed of the site-response methods on the built-in example profile with an
// 8192-sample motion: the linear, equivalent-linear and frequency-dependent
// runs on their own (per run and per iteration), and the whole analysis with
// every method against the nonlinear one alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/site_analysis.hpp"
#include "frequency/equivalent_linear_analysis.hpp"
#include "frequency/linear_analysis.hpp"
#include "motion/motion_reading.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/profile_reading.hpp"
#include "profile/sublayers.hpp"
#include "result_sets/result_set_writing.hpp"
#include "result_sets/run_result_sets.hpp"
#include "test_host.hpp"

namespace {

using namespace dampmatch_site;

constexpr std::size_t motion_samples = 8192;

// The built-in motion of an M 7.0 source at 20 km cut or padded to 8192
// samples (41 s), scaled to the peak given.
Motion motion_at(double pga_g) {
    Motion built = synthetic_motion({7.0, 20.0, 1});
    built.accel_g.resize(motion_samples, 0.0);
    scale_to_pga(built, pga_g);
    return built;
}

const Profile& profile() {
    static const Profile p = builtin_profile();
    return p;
}

void LinearRun(benchmark::State& state) {
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile());
    const Motion motion = motion_at(0.1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_linear(profile(), sublayers, motion, MotionType::outcrop));
    }
    state.counters["sublayers"] = static_cast<double>(sublayers.size());
}
BENCHMARK(LinearRun)->Unit(benchmark::kMillisecond);

// The same run with its sublayers and frequencies shared among threads.
void LinearRunOnThreads(benchmark::State& state) {
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile());
    const Motion motion = motion_at(0.1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_linear(profile(), sublayers, motion, MotionType::outcrop, {}, {},
                                            static_cast<std::size_t>(state.range(0))));
    }
}
BENCHMARK(LinearRunOnThreads)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Iterations grow with the motion's strength: 0.05 g stays nearly linear.
void EquivalentLinearRun(benchmark::State& state) {
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile());
    const Motion motion = motion_at(state.range(0) / 100.0);
    int iterations = 0;
    for (auto _ : state) {
        const SiteResults results = run_equivalent_linear(profile(), sublayers, motion, MotionType::outcrop, {});
        iterations = results.statistics.equivalent_linear_iterations;
    }
    state.counters["iterations"] = iterations;
    state.counters["time/iteration"] = benchmark::Counter(
        iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(EquivalentLinearRun)->Arg(5)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

// At 0.3 g, each solution's sublayers and frequencies shared among threads;
// frequency-dependent where the second argument is 1.
void EquivalentLinearRunOnThreads(benchmark::State& state) {
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile());
    const Motion motion = motion_at(0.3);
    EquivalentLinearOptions options;
    options.threads = static_cast<std::size_t>(state.range(0));
    options.frequency_dependent = state.range(1) == 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_equivalent_linear(profile(), sublayers, motion, MotionType::outcrop, options));
    }
}
BENCHMARK(EquivalentLinearRunOnThreads)
    ->ArgsProduct({{2, 4}, {0, 1}})
    ->ArgNames({"threads", "frequency_dependent"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same iteration with each frequency's G and damping from its own strain:
// the strain spectra's shapes and a modulus per sublayer and frequency.
void FrequencyDependentRun(benchmark::State& state) {
    const std::vector<Sublayer> sublayers = split_into_sublayers(profile());
    const Motion motion = motion_at(state.range(0) / 100.0);
    EquivalentLinearOptions options;
    options.frequency_dependent = true;
    int iterations = 0;
    for (auto _ : state) {
        const SiteResults results = run_equivalent_linear(profile(), sublayers, motion, MotionType::outcrop, options);
        iterations = results.statistics.equivalent_linear_iterations;
    }
    state.counters["iterations"] = iterations;
    state.counters["time/iteration"] = benchmark::Counter(
        iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrequencyDependentRun)->Arg(30)->Unit(benchmark::kMillisecond);

// The whole analysis as the command runs it, spectra and amplification included.
void SiteAnalysis(benchmark::State& state, const char* method) {
    const Motion motion = motion_at(0.3);
    SiteOptions options;
    options.method = method;
    if (std::string(method) == "all") {
        for (auto _ : state) benchmark::DoNotOptimize(run_all_methods(profile(), motion, testing_host::library(), options));
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(run_site_analysis(profile(), motion, testing_host::library(), options));
    }
}
BENCHMARK_CAPTURE(SiteAnalysis, nonlinear, "nonlinear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteAnalysis, linear, "linear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteAnalysis, equivalent_linear, "equivalent-linear")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteAnalysis, frequency_dependent, "frequency-dependent")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SiteAnalysis, all, "all")->Unit(benchmark::kMillisecond);

// What `dampmatch site --method all --plot` does after reading its inputs, on
// the built-in example and motion: the three methods, then the result set
// with its fifteen pictures (a gnuplot process each, drawn at once) put in
// place in a scratch directory.
void AllMethodsWithPictures(benchmark::State& state) {
    const Motion motion = synthetic_motion({});
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "dampmatch-bench-all-methods";
    SiteOptions options;
    options.method = "all";
    for (auto _ : state) {
        const std::vector<SiteResults> runs = run_all_methods(profile(), motion, testing_host::library(), options);
        write_result_set(site_result_set(runs, true), out.string());
    }
    std::filesystem::remove_all(out);
}
BENCHMARK(AllMethodsWithPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
