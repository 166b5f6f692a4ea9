#pragma once
// The strain paths the benchmarks drive a layer along, made with + - * / only.
#include <cstdint>
#include <vector>

namespace bench_paths {

// Filtered noise of earthquake-like character, `count` steps, fixed seed.
std::vector<double> earthquake(std::size_t count);

// A slowly decaying oscillation about zero starting from `first` on the
// backbone: every step is a reversal inside the largest strain so far, so each
// opens one inner loop and none closes. `depth` reversals.
std::vector<double> decaying_oscillation(double first, double last, std::size_t depth);

// One small unload/reload cycle below `peak`: `steps` strains down to
// peak × (1 - fraction) and `steps` back up, ending exactly on `peak`.
std::vector<double> small_cycle(double peak, double fraction, int steps);

}  // namespace bench_paths
