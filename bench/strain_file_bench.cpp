// The host layer along a strain path read from a file: the C++ side of the
// Python package's benchmark (bench/python/layer_bench.py), which writes the
// path and times dampmatch.Layer.run along the same strains.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dampmatch/model_host.hpp"

namespace {

std::vector<double> read_strains() {
    const char* path = std::getenv("DAMPMATCH_BENCH_STRAINS");
    if (!path) throw std::runtime_error("DAMPMATCH_BENCH_STRAINS names no strain file");
    std::ifstream file(path);
    std::vector<double> strains;
    for (double strain; file >> strain;) strains.push_back(strain);
    if (strains.empty()) throw std::runtime_error(std::string(path) + ": no strains");
    return strains;
}

// A fresh layer, then one trial and one accept per strain: what Layer.run does.
void HostLayerAlongFile(benchmark::State& state) {
    const dampmatch::ModelLibrary library = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    const std::vector<double> strains = read_strains();
    const double gmax = std::atof(std::getenv("DAMPMATCH_BENCH_GMAX") ? std::getenv("DAMPMATCH_BENCH_GMAX") : "60000");
    for (auto _ : state) {
        dampmatch::HostLayer layer = dampmatch::create_layer(library, gmax, dampmatch::example_curve_set());
        for (double strain : strains) {
            benchmark::DoNotOptimize(dampmatch::trial(library, layer, strain));
            dampmatch::accept(library, layer);
        }
        dampmatch::release_layer(library, layer);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(strains.size()));
}
BENCHMARK(HostLayerAlongFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
