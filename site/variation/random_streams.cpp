#include "variation/random_streams.hpp"

#include <cmath>

#include "common/pi.hpp"

namespace dampmatch_site {
namespace {

// A bijective mix of 64 bits: neighbouring indices give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t realization_seed(std::uint64_t study_seed, std::uint64_t index, RandomPart part) {
    return mix(mix(mix(study_seed) ^ index) ^ static_cast<std::uint64_t>(part));
}

RandomStream random_stream(std::uint64_t seed) { return RandomStream{std::mt19937_64(seed)}; }

double uniform_deviate(RandomStream& stream) {
    return (static_cast<double>(stream.generator() >> 11) + 0.5) * 0x1.0p-53;
}

double normal_deviate(RandomStream& stream) {
    if (stream.has_spare) {
        stream.has_spare = false;
        return stream.spare_normal;
    }
    const double radius = std::sqrt(-2 * std::log(uniform_deviate(stream)));
    const double angle = 2 * pi * uniform_deviate(stream);
    stream.spare_normal = radius * std::sin(angle);
    stream.has_spare = true;
    return radius * std::cos(angle);
}

}  // namespace dampmatch_site
