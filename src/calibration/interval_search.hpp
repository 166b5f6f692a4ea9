#pragma once
#include <cstddef>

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

// find_interval's index for a point strictly inside a table whose points
// never decrease: the interior points at or below x, counted without a branch
// per point, are exactly the points a scan from the first would pass over.
inline std::size_t count_interval(const double* points, std::size_t n, double x) {
    std::size_t index = 0;
    for (std::size_t k = 1; k + 1 < n; ++k) index += points[k] <= x ? 1 : 0;
    return index;
}

inline bool never_decreases(const double* points, std::size_t n) {
    for (std::size_t k = 1; k < n; ++k) {
        if (!(points[k - 1] <= points[k])) return false;
    }
    return true;
}
