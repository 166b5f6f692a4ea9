// One layer through ten million updates of an earthquake-like path, as in a
// long analysis: no stress may be NaN for a valid curve set, and the layer's
// memory must follow the nesting depth, not the number of updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "earthquake_path.hpp"
#include "heap_counter.hpp"
#include "test_host.hpp"

TEST(LongRun, TenMillionUpdatesStayFiniteWithBoundedMemory) {
    const dampmatch::ModelLibrary& library = testing_host::library();
    const long updates = 10000000;
    const std::vector<double>& curves = dampmatch::example_curve_set();
    const std::int64_t live_before = heap_counter::live_bytes();
    dampmatch::HostLayer layer = dampmatch::create_layer(library, 60000.0, curves);
    const std::int64_t live_new_layer = heap_counter::live_bytes();

    // Shaking of up to about 1 %, renewed every 20000 steps; every fifth step
    // first tries a strain that is discarded.
    testing_host::EarthquakePath path = testing_host::make_earthquake_path(2024, 0.01, 20000);
    long done = 0;
    long non_finite = 0;
    long reversals = 0;
    std::int64_t peak_live = live_new_layer;
    while (done < updates) {
        const double strain = testing_host::next_strain(path);
        if (path.step % 5 == 0) {
            if (!std::isfinite(dampmatch::trial(library, layer, strain * 0.5).stress)) ++non_finite;
            dampmatch::discard(library, layer);
            ++done;
        }
        const dampmatch::TrialResult result = dampmatch::trial(library, layer, strain);
        dampmatch::accept(library, layer);
        ++done;
        reversals += result.branch_changed;
        if (!std::isfinite(result.stress)) ++non_finite;
        if (done % 4096 == 0) peak_live = std::max(peak_live, heap_counter::live_bytes());
    }
    dampmatch::release_layer(library, layer);

    EXPECT_EQ(non_finite, 0);
    EXPECT_GT(reversals, updates / 10) << "the path should reverse often";
    if (heap_counter::available()) {
        // A mean-reverting path keeps closing its loops, so the nesting stays
        // shallow and the layer's memory within a few KiB of a new layer's;
        // holding on to as little as a byte per hundred updates would pass
        // this bound many times over.
        EXPECT_LT(peak_live - live_new_layer, 64 * 1024);
        EXPECT_EQ(heap_counter::live_bytes(), live_before);
    }
}
