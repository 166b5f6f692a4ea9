// A failed allocation inside an update leaves the call as std::bad_alloc; the
// accepted record is untouched, the layer carries on as if the call had never
// been made, and nothing leaks.
#include <cstdint>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "allocation_count.hpp"
#include "allocation_layer.hpp"

namespace {

using allocation_tests::Layer;

std::int64_t live_bytes() { return allocation_count::totals().live_bytes; }

TEST(AllocationFailure, AFailedUpdateChangesNoAcceptedStateAndLeaksNothing) {
    {
        // What lives for the whole program (the library, the host's example
        // curve set, the test framework's trace) exists before the heap is watched.
        const Layer first;
        SCOPED_TRACE("first");
    }
    const std::vector<double> path = allocation_tests::opening_loops(60);
    const std::int64_t live_before = live_bytes();
    int failed_updates = 0;
    for (std::size_t at = 1; at < path.size(); ++at) {
        for (std::uint64_t nth = 1; nth <= 2; ++nth) {
            const Layer layer;
            const Layer reference;
            for (std::size_t k = 0; k < at; ++k) {
                layer.step(path[k]);
                reference.step(path[k]);
            }
            LayerStateHeader accepted_before;
            std::memcpy(&accepted_before, layer.layer.accepted, sizeof accepted_before);

            allocation_count::fail_allocation(nth);
            bool threw = false;
            try {
                layer.trial(path[at]);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            allocation_count::fail_allocation(0);
            if (!threw) continue;
            ++failed_updates;
            SCOPED_TRACE(testing::Message() << "step " << at << ", allocation " << nth);
            EXPECT_EQ(std::memcmp(&accepted_before, layer.layer.accepted, sizeof accepted_before), 0);

            // Discarded and tried again, the layer follows the reference bit for bit.
            layer.discard();
            for (std::size_t k = at; k < path.size(); ++k) {
                const double stress = layer.step(path[k]);
                const double expected = reference.step(path[k]);
                ASSERT_EQ(std::memcmp(&stress, &expected, sizeof stress), 0) << "at step " << k;
            }
        }
    }
    EXPECT_GT(failed_updates, 0) << "no update along the path allocated";
    EXPECT_EQ(live_bytes(), live_before);
}

TEST(AllocationFailure, IterationNeverAllocates) {
    const Layer layer;
    for (double strain : allocation_tests::opening_loops(60)) {
        layer.trial(strain);
        allocation_count::fail_allocation(1);
        layer.discard();
        allocation_count::fail_allocation(0);
        layer.trial(strain);
        allocation_count::fail_allocation(1);
        layer.accept();
        allocation_count::fail_allocation(0);
    }
}

}  // namespace
