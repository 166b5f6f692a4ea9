#include "hysteresis/reversal_memory.hpp"

void reserve_memory(ReversalMemory& memory) {
    stack_reserve(memory.origin_strains);
    stack_reserve(memory.target_strains);
    stack_reserve(memory.origin_stresses);
    stack_reserve(memory.target_stresses);
}

void copy_filled_memory(ReversalMemory& to, const ReversalMemory& from) {
    stack_copy(to.origin_strains, from.origin_strains);
    stack_copy(to.target_strains, from.target_strains);
    stack_copy(to.origin_stresses, from.origin_stresses);
    stack_copy(to.target_stresses, from.target_stresses);
}

void copy_filled_memory_sharing_spares(ReversalMemory& to, ReversalMemory& from) {
    stack_copy_sharing_spares(to.origin_strains, from.origin_strains, to.target_strains, from.target_strains);
    stack_copy_sharing_spares(to.target_strains, from.target_strains, to.origin_strains, from.origin_strains);
    stack_copy_sharing_spares(to.origin_stresses, from.origin_stresses, to.target_stresses, from.target_stresses);
    stack_copy_sharing_spares(to.target_stresses, from.target_stresses, to.origin_stresses, from.origin_stresses);
}

namespace {
// Pops both stacks while both hold entries. Paired stacks always have equal
// sizes along the update's paths, and then both are cleared at once, in
// constant time even under a deep history.
void pop_pair_while_both(ReversalStack& a, ReversalStack& b) {
    if (stack_size(a) == stack_size(b)) {
        stack_clear(a);
        stack_clear(b);
        return;
    }
    while (stack_size(a) > 0 && stack_size(b) > 0) {
        stack_pop(a);
        stack_pop(b);
    }
}

// The branch from (strain, stress) to its mirror image.
void push_mirrored_branch(ReversalMemory& memory, double strain, double stress) {
    stack_push(memory.origin_strains, strain);
    stack_push(memory.target_strains, -strain);
    stack_push(memory.origin_stresses, stress);
    stack_push(memory.target_stresses, -stress);
}
}  // namespace

void reset_memory(ReversalMemory& memory, double strain, double stress) {
    pop_pair_while_both(memory.origin_strains, memory.origin_stresses);
    pop_pair_while_both(memory.target_stresses, memory.target_strains);
    push_mirrored_branch(memory, strain, stress);
}

void reset_memory_from(ReversalMemory& to, const ReversalMemory& from, double strain, double stress) {
    // With paired stacks of equal sizes, as along every update's path, the
    // reset pops every entry; otherwise it keeps some, and `to` needs them.
    if (stack_size(from.origin_strains) == stack_size(from.origin_stresses) &&
        stack_size(from.target_stresses) == stack_size(from.target_strains)) {
        stack_restart(to.origin_strains, strain);
        stack_restart(to.target_strains, -strain);
        stack_restart(to.origin_stresses, stress);
        stack_restart(to.target_stresses, -stress);
    } else {
        copy_memory(to, from);
        reset_memory(to, strain, stress);
    }
}

void push_reversal(ReversalMemory& memory, double strain, double stress) {
    stack_swap(memory.origin_strains, memory.target_strains);
    stack_push(memory.origin_strains, strain, memory.target_strains);
    stack_swap(memory.origin_stresses, memory.target_stresses);
    stack_push(memory.origin_stresses, stress, memory.target_stresses);
}

bool close_inner_loops(ReversalMemory& memory, double sign, double strain) {
    bool removed = false;
    while (stack_size(memory.target_strains) >= 2 &&
           sign * strain >= sign * stack_top(memory.target_strains)) {
        stack_pop(memory.target_strains);
        stack_pop(memory.origin_strains);
        stack_pop(memory.target_stresses);
        stack_pop(memory.origin_stresses);
        removed = true;
    }
    return removed;
}
