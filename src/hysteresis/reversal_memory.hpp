#pragma once
#include "hysteresis/reversal_stack.hpp"

// The chain of open hysteresis branches. Entry k of origin_strains and of
// origin_stresses is one point, as is entry k of target_strains and of
// target_stresses; the tops describe the branch being followed. Strains are
// plain ratios, stresses normalized by gmax.
struct ReversalMemory {
    ReversalStack origin_strains;
    ReversalStack target_strains;
    ReversalStack origin_stresses;
    ReversalStack target_stresses;
};

// Afterwards `to` holds `from`'s entries; in constant time, whatever the depth.
void copy_memory(ReversalMemory& to, const ReversalMemory& from);

// copy_memory between two records that are both the caller's to change, as in
// iteration: the storage `to` gives up stays with whichever needs it more.
void copy_memory_sharing_spares(ReversalMemory& to, ReversalMemory& from);

// A reversal at or beyond the largest strain so far: forget every branch and
// open one from (strain, stress) to its mirror image.
void reset_memory(ReversalMemory& memory, double strain, double stress);

// Any other reversal: open a branch from (strain, stress) back towards the
// origin of the branch it interrupts.
void push_reversal(ReversalMemory& memory, double strain, double stress);

// Closes every inner loop whose target the strain has reached, moving in the
// direction `sign` (+1.0 or -1.0); the outermost branch is never closed.
// Returns whether a level was removed.
bool close_loops(ReversalMemory& memory, double sign, double strain);
