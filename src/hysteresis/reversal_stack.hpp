#pragma once
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

// A growable stack of doubles. pop and top on an empty stack are not reached
// along valid strain paths; they do nothing and give NaN instead of reading
// outside the storage, so a NaN trial strain cannot crash an update.
struct ReversalStack {
    std::vector<double> entries;
};

inline std::size_t stack_size(const ReversalStack& stack) { return stack.entries.size(); }

inline void stack_push(ReversalStack& stack, double value) { stack.entries.push_back(value); }

inline void stack_pop(ReversalStack& stack) {
    if (!stack.entries.empty()) stack.entries.pop_back();
}

inline double stack_top(const ReversalStack& stack) {
    return stack.entries.empty() ? std::numeric_limits<double>::quiet_NaN() : stack.entries.back();
}

// Exchanges whole contents without copying an entry.
inline void stack_swap(ReversalStack& a, ReversalStack& b) { a.entries.swap(b.entries); }

// Afterwards `to` holds copies of `from`'s entries in order and shares no storage.
inline void stack_copy(ReversalStack& to, const ReversalStack& from) {
    if (&to != &from) to.entries.assign(from.entries.begin(), from.entries.end());
}
