#pragma once
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Where a point falls in an ascending table of n points.
struct IntervalSearch {
    enum class Where { below_first, inside, at_or_beyond_last, not_a_number };
    Where where;
    std::size_t index;  // the interval's first point when inside
};

// A point equal to a table point falls into the interval that starts there, so
// a repeated point is passed over and no zero-width interval is divided by.
inline IntervalSearch find_interval(const double* points, std::size_t n, double x) {
    if (x != x) return {IntervalSearch::Where::not_a_number, 0};
    if (n == 0) return {IntervalSearch::Where::at_or_beyond_last, 0};
    if (x < points[0]) return {IntervalSearch::Where::below_first, 0};
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (points[i + 1] > x) return {IntervalSearch::Where::inside, i};
    }
    return {IntervalSearch::Where::at_or_beyond_last, n - 1};
}

// find_interval's index, for tables of up to kCountedPoints + 2 points that
// never decrease, found by counting instead of by a scan: the interior points
// at or below x are exactly the points a scan from the first passes over.
// All comparisons are made at once, with no branch that depends on x.
constexpr std::size_t kCountedPoints = 16;

struct IntervalCounter {
    double interior[kCountedPoints];  // points[1 .. n-2], then +inf
    bool usable;                      // false: find the interval by find_interval
};

IntervalCounter make_interval_counter(const double* points, std::size_t n);

// Valid only for points[0] <= x < points[n-1] of a usable counter.
inline std::size_t count_interval(const IntervalCounter& counter, double x) {
#if defined(__SSE2__)
    const __m128d at = _mm_set1_pd(x);
    __m128i total = _mm_setzero_si128();
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kCountedPoints; k += 2) {
        // Each lane of the comparison is all ones, -1, where the point is at or below x.
        const __m128d below = _mm_cmple_pd(_mm_loadu_pd(counter.interior + k), at);
        total = _mm_sub_epi64(total, _mm_castpd_si128(below));
    }
    return static_cast<std::size_t>(_mm_cvtsi128_si64(total) +
                                    _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
#else
    std::size_t index = 0;
    for (std::size_t k = 0; k < kCountedPoints; ++k) index += counter.interior[k] <= x ? 1 : 0;
    return index;
#endif
}
