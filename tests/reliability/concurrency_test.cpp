// Layers on many threads at once: each thread creates, drives and releases
// its own layers, and every result must be the one a single thread gets.
// Under the tsan preset this also shows that the library shares no mutable
// data between layers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "earthquake_path.hpp"
#include "test_host.hpp"

namespace {
using testing_host::EarthquakePath;
using testing_host::library;

constexpr int kThreads = 16;
constexpr int kLayersPerThread = 3;
constexpr int kSteps = 1500;

// Every word the host can see after every call, in call order.
using LayerTrace = std::vector<std::uint64_t>;

void record(LayerTrace& trace, LayerState* state, std::int32_t result) {
    std::uint64_t words[sizeof(LayerStateHeader) / 8];
    std::memcpy(words, state, sizeof words);
    trace.insert(trace.end(), std::begin(words), std::end(words));
    trace.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(result)));
}

// Layer `index` has its own gmax and its own path; every third step is first
// tried at a larger strain and discarded, as a host's equilibrium iteration does.
LayerTrace drive_layer(int index) {
    const dampmatch::ModelLibrary& library = testing_host::library();
    dampmatch::HostLayer layer = dampmatch::create_layer(library, 40000.0 + 1000.0 * index, dampmatch::example_curve_set());
    EarthquakePath path = testing_host::make_earthquake_path(static_cast<std::uint64_t>(index) + 100, 0.002 + 0.0005 * (index % 7), 700);
    LayerTrace trace;
    trace.reserve(static_cast<std::size_t>(kSteps) * 2 * 9);
    for (int step = 0; step < kSteps; ++step) {
        const double strain = testing_host::next_strain(path);
        if (step % 3 == 0) {
            dampmatch::header_of(layer.trial).strain = strain * 1.7;
            record(trace, layer.trial, library.user_defined_model(layer.model, layer.accepted, layer.trial));
            dampmatch::discard(library, layer);
        }
        dampmatch::header_of(layer.trial).strain = strain;
        record(trace, layer.trial, library.user_defined_model(layer.model, layer.accepted, layer.trial));
        dampmatch::accept(library, layer);
    }
    dampmatch::release_layer(library, layer);
    return trace;
}
}  // namespace

TEST(Concurrency, SixteenThreadsGiveTheSequentialResultsBitForBit) {
    const int layers = kThreads * kLayersPerThread;
    std::vector<LayerTrace> sequential;
    for (int i = 0; i < layers; ++i) sequential.push_back(drive_layer(i));

    std::vector<LayerTrace> concurrent(layers);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Start together, so that the threads' calls overlap.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            // Interleaved layer numbers, so neighbouring layers run on different threads.
            for (int k = 0; k < kLayersPerThread; ++k) {
                const int index = t + kThreads * k;
                concurrent[index] = drive_layer(index);
                library().query_input();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int i = 0; i < layers; ++i) {
        EXPECT_EQ(concurrent[i], sequential[i]) << "layer " << i;
    }
}
