// Speed of the model library's entry points, driven through the host layer as
// a host drives them. Besides the time, every case reports
//   allocs/update    heap allocations per update, from the replaced operator new;
//   residuals/loop   residual evaluations per update on a loop branch, from a
//                    second, counting build of the library run along the same path;
//   setups/loop      branch set-ups made per update on a loop branch, likewise;
// and the depth cases the bytes each open inner loop keeps alive.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "dampmatch/model_host.hpp"
#include "heap_counter.hpp"
#include "strain_path_shapes.hpp"

namespace {

// DAMPMATCH_BENCH_LIBRARY names another build to time instead, for comparisons.
const dampmatch::ModelLibrary& shipped_library() {
    static const dampmatch::ModelLibrary library = [] {
        const char* other = std::getenv("DAMPMATCH_BENCH_LIBRARY");
        return dampmatch::load_model_library(other != nullptr ? other : DAMPMATCH_LIBRARY_PATH);
    }();
    return library;
}

const dampmatch::ModelLibrary& counting_library() {
    static const dampmatch::ModelLibrary library = dampmatch::load_model_library(DAMPMATCH_COUNTING_LIBRARY_PATH);
    return library;
}

using TakeCounts = void (*)(std::uint64_t*, std::uint64_t*, std::uint64_t*);

TakeCounts take_counts() {
    static const TakeCounts take = [] {
        void* symbol = dlsym(counting_library().handle.get(), "dampmatch_take_evaluation_counts");
        TakeCounts fn = nullptr;
        std::memcpy(&fn, &symbol, sizeof fn);
        return fn;
    }();
    return take;
}

constexpr double kGmax = 60000.0;

// A layer walked cyclically along a fixed list of strains, after a fixed lead-in.
struct Walk {
    const dampmatch::ModelLibrary* library;
    dampmatch::HostLayer layer;
    std::vector<double> cycle;
    std::size_t next = 0;

    Walk(const dampmatch::ModelLibrary& lib, const std::vector<double>& lead_in, std::vector<double> strains)
        : library(&lib), layer(dampmatch::create_layer(lib, kGmax, dampmatch::example_curve_set())),
          cycle(std::move(strains)) {
        for (double strain : lead_in) step(strain);
    }
    ~Walk() { dampmatch::release_layer(*library, layer); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void step(double strain) {
        benchmark::DoNotOptimize(dampmatch::trial(*library, layer, strain));
        dampmatch::accept(*library, layer);
    }
    // With `fresh_at_wrap` the walk starts over on a new layer when the list
    // runs out (first loading must stay first loading); the allocations of
    // that restart are left out of the count, and its time out of `timed`'s
    // (InitializeLayer times it).
    double next_strain() {
        if (next == cycle.size()) {
            next = 0;
            if (fresh_at_wrap) restart();
        }
        return cycle[next++];
    }
    bool fresh_at_wrap = false;
    std::uint64_t restart_allocations = 0;
    benchmark::State* timed = nullptr;

  private:
    void restart() {
        if (timed != nullptr) timed->PauseTiming();
        const std::uint64_t before = heap_counter::allocation_count();
        dampmatch::release_layer(*library, layer);
        layer = dampmatch::create_layer(*library, kGmax, dampmatch::example_curve_set());
        restart_allocations += heap_counter::allocation_count() - before;
        if (timed != nullptr) timed->ResumeTiming();
    }
};

// One host step of a case: the calls it makes on the walk.
using StepFn = void (*)(Walk&);

void one_trial(Walk& walk) { walk.step(walk.next_strain()); }

// update, discard, update, accept: a first guess 30 % off the increment.
void two_trials(Walk& walk) {
    const double previous = dampmatch::header_of(walk.layer.accepted).strain;
    const double strain = walk.next_strain();
    benchmark::DoNotOptimize(dampmatch::trial(*walk.library, walk.layer, strain + (strain - previous) * 0.3));
    dampmatch::discard(*walk.library, walk.layer);
    walk.step(strain);
}

void accept_only(Walk& walk) {
    benchmark::DoNotOptimize(walk.library->iteration(walk.layer.trial, walk.layer.accepted, 1));
}

struct BenchCase {
    std::function<std::vector<double>()> lead_in;
    std::function<std::vector<double>()> cycle;
    StepFn step;
    int updates_per_step;  // UserDefinedModel calls per step
    bool fresh_at_wrap = false;
};

void report_residuals(benchmark::State& state, const BenchCase& bench_case) {
    if (bench_case.updates_per_step == 0) return;
    Walk walk(counting_library(), bench_case.lead_in(), bench_case.cycle());
    walk.fresh_at_wrap = bench_case.fresh_at_wrap;
    std::uint64_t loops = 0, residuals = 0, setups = 0;
    take_counts()(&loops, &residuals, &setups);
    for (int i = 0; i < 20000; ++i) bench_case.step(walk);
    take_counts()(&loops, &residuals, &setups);
    const auto per_loop = [loops](std::uint64_t count) {
        return loops == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(loops);
    };
    state.counters["residuals/loop"] = per_loop(residuals);
    state.counters["setups/loop"] = per_loop(setups);
    state.counters["loop_share"] = static_cast<double>(loops) / (20000.0 * bench_case.updates_per_step);
}

void run_case(benchmark::State& state, const BenchCase& bench_case) {
    Walk walk(shipped_library(), bench_case.lead_in(), bench_case.cycle());
    walk.fresh_at_wrap = bench_case.fresh_at_wrap;
    for (int i = 0; i < 1000; ++i) bench_case.step(walk);  // the steady state: spare storage settled
    walk.timed = &state;
    const std::uint64_t before = heap_counter::allocation_count();
    const std::uint64_t restarts_before = walk.restart_allocations;
    for (auto _ : state) bench_case.step(walk);
    const std::uint64_t after = heap_counter::allocation_count();
    const double allocations = static_cast<double>(after - before -
                                                   (walk.restart_allocations - restarts_before));
    const double updates = static_cast<double>(state.iterations()) * std::max(bench_case.updates_per_step, 1);
    state.counters["allocs/update"] = allocations / updates;
    state.counters["ns/update"] = benchmark::Counter(updates / static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    report_residuals(state, bench_case);
}

std::vector<double> none() { return {}; }

// Filtered noise of earthquake-like character at full strength throughout.
std::vector<double> earthquake(std::size_t count) {
    return testing_host::filtered_noise(20240611, std::vector<double>(count, 1.0));
}

std::vector<double> ramp(double from, double to, int count) {
    std::vector<double> strains;
    for (int k = 0; k < count; ++k) strains.push_back(from + (to - from) * k / count);
    return strains;
}

// First loading along the backbone spline: a slow ramp that never turns.
void BM_FirstLoading(benchmark::State& state) {
    run_case(state, {none, [] { return ramp(1e-7, 0.025, 1 << 16); }, one_trial, 1, true});
}

// Every step reverses beyond the largest strain so far: a memory reset and a
// backbone update each time.
void BM_ResetEveryStep(benchmark::State& state) {
    run_case(state, {none,
                     [] {
                         std::vector<double> strains;
                         double magnitude = 1e-4;
                         for (int k = 0; k < (1 << 16); ++k, magnitude = magnitude * 1.00008) {
                             strains.push_back(k % 2 == 0 ? magnitude : -magnitude);
                         }
                         return strains;
                     },
                     one_trial, 1, true});
}

// Shallow unload/reload cycles inside the backbone, 8 steps a half cycle.
void BM_ShallowCycles(benchmark::State& state) {
    run_case(state, {[] { return ramp(0.0, 0.01, 20); },
                     [] { return testing_host::small_cycle(0.005, 0.2, 8); }, one_trial, 1});
}

void BM_EarthquakeTwoTrials(benchmark::State& state) {
    run_case(state, {none, [] { return earthquake(1 << 14); }, two_trials, 2});
}

void BM_IterationAlone(benchmark::State& state) {
    run_case(state, {[] { return testing_host::decaying_oscillation(0.01, 0.002, 4); },
                     [] { return std::vector<double>{0.0}; }, accept_only, 0});
}

// The same small cycles below `depth` open inner loops.
BenchCase at_depth(std::size_t depth, StepFn step, int updates_per_step) {
    return {[depth] { return testing_host::decaying_oscillation(0.01, 0.002, depth); },
            [depth] { return testing_host::small_cycle(depth % 2 == 0 ? 0.002 : -0.002, 0.2, 4); }, step,
            updates_per_step};
}

void report_bytes_per_loop(benchmark::State& state, std::size_t depth) {
    const auto path = testing_host::decaying_oscillation(0.01, 0.002, depth);
    const std::int64_t start = heap_counter::live_bytes();
    Walk walk(shipped_library(), {}, {0.0});
    walk.step(path[0]);
    const std::int64_t open = heap_counter::live_bytes();
    for (std::size_t k = 1; k < path.size(); ++k) walk.step(path[k]);
    const std::int64_t deep = heap_counter::live_bytes();
    state.counters["layer_bytes"] = static_cast<double>(open - start);
    state.counters["bytes/loop"] = static_cast<double>(deep - open) / static_cast<double>(depth);
}

void BM_CyclesAtDepth(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    run_case(state, at_depth(depth, one_trial, 1));
    report_bytes_per_loop(state, depth);
}

void BM_IterationAtDepth(benchmark::State& state) {
    run_case(state, at_depth(static_cast<std::size_t>(state.range(0)), accept_only, 0));
}

void BM_InitializeLayer(benchmark::State& state) {
    const auto texts = dampmatch::format_input_values(dampmatch::example_curve_set());
    const auto list = dampmatch::make_input_list(texts);
    const dampmatch::ModelLibrary& library = shipped_library();
    HostSoilLayer layer{};
    layer.gmax = kGmax;
    const std::uint64_t before = heap_counter::allocation_count();
    for (auto _ : state) {
        LayerModel* model = nullptr;
        LayerState* first = nullptr;
        LayerState* second = nullptr;
        library.initialize_layer(&layer, &list->record, &model, &first, &second);
        benchmark::DoNotOptimize(model);
        library.clean(model, first, second);
    }
    const std::uint64_t after = heap_counter::allocation_count();
    state.counters["allocs/layer"] = static_cast<double>(after - before) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_FirstLoading);
BENCHMARK(BM_ResetEveryStep);
BENCHMARK(BM_ShallowCycles);
BENCHMARK(BM_EarthquakeTwoTrials);
BENCHMARK(BM_IterationAlone);
BENCHMARK(BM_CyclesAtDepth)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_IterationAtDepth)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_InitializeLayer);

BENCHMARK_MAIN();
