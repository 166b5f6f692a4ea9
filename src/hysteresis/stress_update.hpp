#pragma once
#include <cstddef>
#include <cstdint>

#include "calibration/curve_tables.hpp"
#include "dampmatch/host_records.h"
#include "hysteresis/loop_branch.hpp"
#include "hysteresis/reversal_memory.hpp"

// What a record keeps from its own updates to make the next ones cheaper: the
// interval of its last backbone point, which the update checks before it
// trusts it, and the set-ups of the last branches it solved on, each keyed by
// what it was made from. Neither changes what an update writes.
struct UpdateCache {
    std::size_t backbone_interval_guess = 0;
    BranchSetups branches;
};

// One strain-to-stress update: from the accepted state (read only) and the
// trial strain in `current.strain` to the whole trial state. Returns the
// trial's branch_changed. Everything written follows from the tables, gmax,
// the accepted state and the trial strain alone. `cache` is the trial
// record's (any contents will do); it changes what the update costs, never
// what it writes.
std::int32_t update_stress(const CurveTables& tables, double gmax,
                           const LayerStateHeader& previous, const ReversalMemory& previous_memory,
                           LayerStateHeader& current, ReversalMemory& current_memory,
                           UpdateCache& cache);
