#include "hysteresis/reversal_memory.hpp"

void copy_memory(ReversalMemory& to, const ReversalMemory& from) {
    stack_copy(to.origin_strains, from.origin_strains);
    stack_copy(to.target_strains, from.target_strains);
    stack_copy(to.origin_stresses, from.origin_stresses);
    stack_copy(to.target_stresses, from.target_stresses);
}

void reset_memory(ReversalMemory& memory, double strain, double stress) {
    while (stack_size(memory.origin_strains) > 0 && stack_size(memory.origin_stresses) > 0) {
        stack_pop(memory.origin_strains);
        stack_pop(memory.origin_stresses);
    }
    while (stack_size(memory.target_strains) > 0 && stack_size(memory.target_stresses) > 0) {
        stack_pop(memory.target_stresses);
        stack_pop(memory.target_strains);
    }
    stack_push(memory.origin_strains, strain);
    stack_push(memory.target_strains, -strain);
    stack_push(memory.origin_stresses, stress);
    stack_push(memory.target_stresses, -stress);
}

void push_reversal(ReversalMemory& memory, double strain, double stress) {
    stack_swap(memory.origin_strains, memory.target_strains);
    stack_push(memory.origin_strains, strain);
    stack_swap(memory.origin_stresses, memory.target_stresses);
    stack_push(memory.origin_stresses, stress);
}

bool close_loops(ReversalMemory& memory, double sign, double strain) {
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
