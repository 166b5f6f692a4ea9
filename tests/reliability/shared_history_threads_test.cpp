// iteration may copy a record onto a record of another layer; the two layers
// then share stored history, and may still run on different threads. Each
// must go on exactly as if it ran alone.
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "strain_path_shapes.hpp"
#include "test_host.hpp"

namespace {

using testing_host::library;

struct Layer : testing_host::OwnedLayer {
    Layer() : OwnedLayer(60000.0) {}
};

// 40 reversals of a decaying oscillation from 1 %: deep enough that the
// stacks keep most entries in shared storage.
std::vector<double> deep_history() { return testing_host::decaying_oscillation(0.01, 0.002, 40); }

// Nested cycles below `peak` that open and close loops deep into the shared
// part, and at the end a reset beyond the largest strain that drops it all.
std::vector<double> run_after(double peak, double scale) {
    std::vector<double> strains;
    for (int cycle = 0; cycle < 300; ++cycle) {
        for (int j = 1; j <= 6; ++j) {
            strains.push_back(peak * (0.2 * scale + 0.03 * j));
            strains.push_back(peak * (1.0 - 0.03 * j));
        }
        strains.push_back(peak * (0.1 + 0.001 * (cycle % 7)));  // closes loops opened before the copy
        strains.push_back(peak);
    }
    strains.push_back(0.02);
    strains.push_back(-0.02);
    return strains;
}

// Layer `b` starts from a copy of `a`'s accepted record, made by iteration.
void share_history(const Layer& a, const Layer& b) {
    for (double strain : deep_history()) a.step(strain);
    library().iteration(a.layer.accepted, b.layer.accepted, 1);
    dampmatch::discard(library(), b.layer);
}

std::vector<double> walk(const Layer& layer, const std::vector<double>& strains) {
    return testing_host::stresses_along(layer, strains);
}

TEST(SharedHistory, LayersThatShareHistoryRunOnTwoThreadsAsIfAlone) {
    const double peak = deep_history().back();
    const std::vector<double> path_a = run_after(peak, 1.0);
    const std::vector<double> path_b = run_after(peak, 1.5);

    std::vector<double> alone_a, alone_b;
    {
        const Layer a, b;
        share_history(a, b);
        alone_a = walk(a, path_a);
        alone_b = walk(b, path_b);
    }
    for (int round = 0; round < 20; ++round) {
        const Layer a, b;
        share_history(a, b);
        std::vector<double> together_a, together_b;
        std::thread other([&] { together_b = walk(b, path_b); });
        together_a = walk(a, path_a);
        other.join();
        ASSERT_EQ(std::memcmp(together_a.data(), alone_a.data(), alone_a.size() * sizeof(double)), 0);
        ASSERT_EQ(std::memcmp(together_b.data(), alone_b.data(), alone_b.size() * sizeof(double)), 0);
    }
}

}  // namespace
