#include "calibration/interval_search.hpp"

#include <limits>

IntervalCounter make_interval_counter(const double* points, std::size_t n) {
    IntervalCounter counter{};
    counter.usable = n >= 2 && n - 2 <= kCountedPoints;
    for (std::size_t k = 1; counter.usable && k < n; ++k) {
        if (!(points[k - 1] <= points[k])) counter.usable = false;  // also for NaN
    }
    for (std::size_t k = 0; k < kCountedPoints; ++k) {
        counter.interior[k] = counter.usable && k + 2 < n ? points[k + 1] : std::numeric_limits<double>::infinity();
    }
    return counter;
}
