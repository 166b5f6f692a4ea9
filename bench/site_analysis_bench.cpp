// The nonlinear analysis of the example profile under the built-in motion,
// through the built library, and the same run against a linear elastic model
// library whose updates cost next to nothing: what is left there is the
// host's own work (predictor, assembly of the unbalanced forces, the
// tridiagonal solve, accepting, recording).
#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/site_analysis.hpp"
#include "motion/synthetic_motion.hpp"
#include "nonlinear/nonlinear_analysis.hpp"
#include "profile/profile_reading.hpp"
#include "results/result_files.hpp"
#include "results/result_summaries.hpp"
#include "test_host.hpp"

namespace {

const dampmatch_site::Profile& example() {
    static const dampmatch_site::Profile profile = dampmatch_site::builtin_profile();
    return profile;
}

const dampmatch_site::Motion& motion() {
    static const dampmatch_site::Motion built_in = dampmatch_site::synthetic_motion({});
    return built_in;
}

const dampmatch::ModelLibrary& elastic() {
    static const dampmatch::ModelLibrary library = dampmatch::load_model_library(ELASTIC_MODEL_PATH);
    return library;
}

struct Run {
    double seconds;
    dampmatch_site::RunStatistics statistics;
};

Run timed_run(const dampmatch::ModelLibrary& library) {
    const auto start = std::chrono::steady_clock::now();
    const dampmatch_site::SiteResults results = dampmatch_site::run_nonlinear(example(), motion(), library, {});
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), results.statistics};
}

double per_sublayer_iteration(const Run& run) {
    return run.seconds / (static_cast<double>(run.statistics.newton_iterations) * run.statistics.sublayers);
}

void report(benchmark::State& state, const dampmatch_site::RunStatistics& statistics) {
    const double sublayer_iterations = static_cast<double>(statistics.newton_iterations) * statistics.sublayers;
    state.counters["time/sublayer-iteration"] = benchmark::Counter(
        sublayer_iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["iterations/step"] = statistics.mean_iterations_per_step;
    state.counters["steps"] = static_cast<double>(statistics.steps);
    state.counters["sublayers"] = statistics.sublayers;
}

// The whole analysis through the built library. host_share: the elastic
// run's time per sublayer-iteration over this one's, from runs interleaved
// with the timed ones.
void NonlinearExample(benchmark::State& state) {
    dampmatch_site::RunStatistics statistics;
    for (auto _ : state) {
        const dampmatch_site::SiteResults results =
            dampmatch_site::run_nonlinear(example(), motion(), testing_host::library(), {});
        statistics = results.statistics;
        benchmark::DoNotOptimize(results.surface_pga_g);
    }
    report(state, statistics);
    double host = 0, whole = 0;
    for (int k = 0; k < 5; ++k) {
        host += per_sublayer_iteration(timed_run(elastic()));
        whole += per_sublayer_iteration(timed_run(testing_host::library()));
    }
    state.counters["host_share"] = host / whole;
}
BENCHMARK(NonlinearExample)->Unit(benchmark::kMillisecond);

// The host's work alone: the same run against the elastic model library.
void NonlinearExampleElasticModel(benchmark::State& state) {
    dampmatch_site::RunStatistics statistics;
    for (auto _ : state) {
        const dampmatch_site::SiteResults results = dampmatch_site::run_nonlinear(example(), motion(), elastic(), {});
        statistics = results.statistics;
        benchmark::DoNotOptimize(results.surface_pga_g);
    }
    report(state, statistics);
}
BENCHMARK(NonlinearExampleElasticModel)->Unit(benchmark::kMillisecond);

// After the run: both response spectra.
void ResponseSpectra(benchmark::State& state) {
    const dampmatch_site::SiteResults results =
        dampmatch_site::run_nonlinear(example(), motion(), testing_host::library(), {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(dampmatch_site::response_spectra(results.surface, motion().dt_s));
    }
}
BENCHMARK(ResponseSpectra)->Unit(benchmark::kMillisecond);

// The four result files as text.
void ResultFiles(benchmark::State& state) {
    dampmatch_site::SiteResults results = dampmatch_site::run_nonlinear(example(), motion(), testing_host::library(), {});
    results.spectra = dampmatch_site::response_spectra(results.surface, motion().dt_s);
    for (auto _ : state) {
        const std::size_t bytes = dampmatch_site::surface_csv(results).size() + dampmatch_site::spectra_csv(results).size() +
                                  dampmatch_site::profile_csv(results).size() + dampmatch_site::summary_json(results).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ResultFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
