// The fast fourth power against std::pow(u, 4.0), bit for bit. The sample
// size is DAMPMATCH_FOURTH_POWER_SAMPLES (default 10^8), spread over threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "hysteresis/fourth_power.hpp"
#include "split_mix64.hpp"

namespace {

std::uint64_t bits_of(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double from_bits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::uint64_t sample_count() {
    const char* text = std::getenv("DAMPMATCH_FOURTH_POWER_SAMPLES");
    return text != nullptr ? static_cast<std::uint64_t>(std::strtod(text, nullptr)) : 100000000u;
}

// A random sign and mantissa with a binary exponent drawn from [low, high].
double with_exponent(testing_host::SplitMix64& random, int low, int high) {
    const std::uint64_t draw = random.next();
    const int exponent = low + static_cast<int>(draw % static_cast<std::uint64_t>(high - low + 1));
    const std::uint64_t mantissa = random.next() >> 12;
    const std::uint64_t sign = (draw >> 63) << 63;
    return from_bits(sign | (static_cast<std::uint64_t>(exponent + 1023) << 52) | mantissa);
}

// Strains and normalized stresses, and so the offsets along a branch's chord
// and its half-lengths, lie far inside [2^-70, 2^4]; one argument in sixteen
// is drawn from the whole range of doubles instead, subnormals among them.
double branch_argument(testing_host::SplitMix64& random) {
    if ((random.next() & 15) == 0) return from_bits(random.next());
    return with_exponent(random, -70, 4);
}

struct Tally {
    std::uint64_t compared = 0;
    std::uint64_t mismatched = 0;
    std::uint64_t proven = 0;
    double first_mismatch = 0.0;
};

using FourthPower = double (*)(double);
using ProvenFourthPower = bool (*)(double, double&);

Tally compare_with_pow(FourthPower power, ProvenFourthPower proven, std::uint64_t count) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            testing_host::SplitMix64 random{0x5eed0000u + w};
            Tally& tally = tallies[w];
            for (std::uint64_t k = w; k < count; k += threads) {
                const double u = branch_argument(random);
                const std::uint64_t expected = bits_of(std::pow(u, 4.0));
                double value = 0.0;
                if (proven(u, value)) ++tally.proven;
                if (bits_of(power(u)) != expected || (proven(u, value) && bits_of(value) != expected)) {
                    if (tally.mismatched++ == 0) tally.first_mismatch = u;
                }
                ++tally.compared;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    Tally total;
    for (const Tally& tally : tallies) {
        if (total.mismatched == 0) total.first_mismatch = tally.first_mismatch;
        total.compared += tally.compared;
        total.mismatched += tally.mismatched;
        total.proven += tally.proven;
    }
    return total;
}

void expect_pow_bits(FourthPower power, ProvenFourthPower proven, const char* form) {
    const Tally tally = compare_with_pow(power, proven, sample_count());
    EXPECT_EQ(tally.mismatched, 0u) << form << ": first differing argument " << std::hexfloat
                                    << tally.first_mismatch;
    const double share = static_cast<double>(tally.proven) / static_cast<double>(tally.compared);
    // Most arguments must be served without pow, or the form buys nothing.
    EXPECT_GT(share, 0.8) << form;
    std::printf("%s: %llu arguments, %.4f of them without pow\n", form,
                static_cast<unsigned long long>(tally.compared), share);
}

}  // namespace

TEST(FourthPower, AgreesWithPowBitForBitWithSplitProducts) {
#if !defined(DAMPMATCH_FOURTH_POWER_FROM_PRODUCTS)
    GTEST_SKIP() << "fourth_power is pow itself on this platform";
#endif
    expect_pow_bits(fourth_power_split, proven_fourth_power_split, "split products");
}

TEST(FourthPower, AgreesWithPowBitForBitWithFusedMultiplyAdd) {
#if !defined(DAMPMATCH_FOURTH_POWER_FUSED)
    GTEST_SKIP() << "no fused multiply-add form on this platform";
#endif
    if (!fused_multiply_add_available()) GTEST_SKIP() << "this processor has no fused multiply-add";
    expect_pow_bits(fourth_power_fused, proven_fourth_power_fused, "fused multiply-add");
}

TEST(FourthPower, EdgesOfTheRangeAndValuesPowComputesExactly) {
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = {
        0.0, -0.0, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), 0x1p-200, std::nextafter(0x1p-200, 0.0),
        std::nextafter(0x1p-200, 1.0), 0x1p200, std::nextafter(0x1p200, inf), 0x1.0000000000001p200,
        0x1p255, 0x1p256, std::numeric_limits<double>::max(), inf, -inf,
        std::numeric_limits<double>::quiet_NaN(),
        1.0, -1.0, 3.0, -3.0, 0.5, 0x1p-52, 1.0 + 0x1p-52, 1.0 - 0x1p-53, 12345.0, 1e-3, 0.1, -0.1};
    for (const double u : cases) {
        EXPECT_EQ(bits_of(fourth_power(u)), bits_of(std::pow(u, 4.0))) << std::hexfloat << u;
        EXPECT_EQ(bits_of(fourth_power_split(u)), bits_of(std::pow(u, 4.0))) << std::hexfloat << u;
        if (fused_multiply_add_available()) {
            EXPECT_EQ(bits_of(fourth_power_fused(u)), bits_of(std::pow(u, 4.0))) << std::hexfloat << u;
        }
    }
    double value = 0.0;
    EXPECT_FALSE(proven_fourth_power_split(0.0, value)) << "zero is left to pow";
    EXPECT_FALSE(proven_fourth_power_split(0x1p-100, value)) << "a power of two is left to pow";
    EXPECT_FALSE(proven_fourth_power_split(inf, value));
}
