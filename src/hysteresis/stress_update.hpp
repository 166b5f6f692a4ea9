#pragma once
#include <cstddef>
#include <cstdint>

#include "calibration/curve_tables.hpp"
#include "dampmatch/host_records.h"
#include "hysteresis/reversal_memory.hpp"

// One strain-to-stress update: from the accepted state (read only) and the
// trial strain in `current.strain` to the whole trial state. Returns the
// trial's branch_changed. Everything written follows from the tables, gmax,
// the accepted state and the trial strain alone. `interval_guess` is the
// trial record's guess at its next backbone interval (any value will do); it
// changes what the update costs, never what it writes.
std::int32_t update_stress(const CurveTables& tables, double gmax,
                           const LayerStateHeader& previous, const ReversalMemory& previous_memory,
                           LayerStateHeader& current, ReversalMemory& current_memory,
                           std::size_t& interval_guess);
