#pragma once
// The records that cross the host boundary, and the facts of their layout.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "calibration/curve_tables.hpp"
#include "dampmatch/host_records.h"
#include "hysteresis/reversal_memory.hpp"
#include "hysteresis/stress_update.hpp"

// One per layer; opaque to the host and never changed after initialize_layer.
struct LayerModel {
    HostSoilLayer layer_values;  // the host's six fields, bit for bit; only gmax is read
    CurveTables curves;
};

// Two per layer: the host reads and writes the header, only the library the stacks.
struct LayerState {
    LayerStateHeader header;
    ReversalMemory memory;
    // What this record's own updates leave for its next ones; it never
    // changes a result, so iteration leaves it.
    UpdateCache cache;
};

static_assert(sizeof(HostSoilLayer) == 48, "the host's layer record: six fields, natural alignment");
static_assert(offsetof(HostSoilLayer, host_word) == 0);
static_assert(offsetof(HostSoilLayer, gmax) == 8);
static_assert(offsetof(HostSoilLayer, host_values) == 16);

static_assert(sizeof(LayerStateHeader) == 64, "eight 8-byte words");
static_assert(offsetof(LayerStateHeader, host_prefix) == 0);
static_assert(offsetof(LayerStateHeader, strain) == 24);
static_assert(offsetof(LayerStateHeader, stress) == 32);
static_assert(offsetof(LayerStateHeader, aux_output) == 40);
static_assert(offsetof(LayerStateHeader, reversal_direction) == 48);
static_assert(offsetof(LayerStateHeader, branch_changed) == 52);
static_assert(offsetof(LayerStateHeader, max_abs_strain) == 56);
static_assert(std::is_standard_layout_v<LayerState>, "the header must lie at the record's address");
static_assert(offsetof(LayerState, header) == 0);
static_assert(offsetof(LayerState, memory) == sizeof(LayerStateHeader), "the stacks follow the header");

static_assert(sizeof(HostString) == 32, "one input string element");
static_assert(offsetof(HostString, storage) == 0);
static_assert(offsetof(HostString, length) == 16);
static_assert(offsetof(HostString, capacity) == 24);
static_assert(sizeof(void*) == 8, "every record argument is a 64-bit address");
