#pragma once
// Random numbers a realization can replay: each realization draws from its
// own generator, seeded from the study's seed, its index and what is drawn,
// so its numbers do not depend on the threads, the workers or on what else
// the study varies.
#include <cstdint>
#include <random>

namespace dampmatch_site {

// What a realization draws, each from a stream of its own.
enum class RandomPart : std::uint64_t { rock_depth = 1, layering = 2, velocity = 3, curves = 4 };

// The seed of one part of one realization.
std::uint64_t realization_seed(std::uint64_t study_seed, std::uint64_t index, RandomPart part);

// The 64-bit Mersenne twister, whose sequence every standard library defines
// alike, with our own uniform and normal deviates (the library's
// distributions differ between implementations).
struct RandomStream {
    std::mt19937_64 generator;
    double spare_normal = 0;
    bool has_spare = false;
};

RandomStream random_stream(std::uint64_t seed);

// In (0, 1), from the top 53 bits.
double uniform_deviate(RandomStream& stream);

// Standard normal, by Box-Muller, two at a time.
double normal_deviate(RandomStream& stream);

}  // namespace dampmatch_site
