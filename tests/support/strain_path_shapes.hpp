#pragma once
// Strain paths that tests and benchmarks drive layers along. All are made
// with + - * / only, never with a math library function, so they give the
// same bits on every platform (the recorded characterization history relies
// on this).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_host {

// Symmetric cycles: from zero to +a, then `cycles` times to -a and back to +a,
// in steps_per_half equal steps per half cycle.
std::vector<double> symmetric_cycles(double amplitude, int cycles, int steps_per_half);

// A slowly decaying oscillation about zero starting from `first` on the
// backbone: every step is a reversal inside the largest strain so far, so each
// opens one inner loop and none closes. `depth` reversals, the amplitude
// shrinking by (first - last) / depth each, down to about `last`.
std::vector<double> decaying_oscillation(double first, double last, std::size_t depth);

// One small unload/reload cycle below `peak`: `steps` strains down to
// peak × (1 - fraction) and `steps` back up, ending exactly on `peak`.
std::vector<double> small_cycle(double peak, double fraction, int steps);

// Filtered noise of earthquake-like character: a velocity driven by random
// kicks scaled by envelope[i], damped and pulled back to zero strain. One
// strain per envelope value.
std::vector<double> filtered_noise(std::uint64_t seed, const std::vector<double>& envelope);

}  // namespace testing_host
