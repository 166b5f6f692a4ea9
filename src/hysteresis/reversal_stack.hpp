#pragma once
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

// A stack of doubles that copies in constant time.
//
// Every update copies the accepted record's stacks into the trial record, and
// every accept or discard copies them back: with growable arrays each of those
// copies is linear in the number of open inner loops, and a deep earthquake
// history makes every step pay for all of it. Here a stack keeps its few top
// entries by value, in `recent`, and everything below them in a chain of
// immutable nodes shared between the stacks that hold it. A copy copies the
// fixed `recent` array and takes one more reference on the chain; no node is
// ever changed while it is shared, so a change to one stack never shows in
// another, exactly as with deep copies.
//
// Why not a chain alone: most paths stay a few loops deep and reset the memory
// often, and there a node per push and an atomic reference count per copied
// stack cost more than the arrays they replace; the entries by value cost a
// fixed copy and no atomic at all. Why not copy only what differs between the
// two records of a layer: that needs to know what differs, and iteration may
// copy between any two records, of any layers; the shared chain needs no such
// knowledge. References are counted atomically because records of layers that
// run on different threads may share nodes after such a copy. The figures for
// all three are in bench/README.md.
//
// Nodes a stack lets go of and no one else holds are kept for the next
// pushes, and a stack can be given spare nodes in advance (stack_reserve).
// The spares are counted per pair of stacks that a reversal swaps (origin
// and target strains, origin and target stresses): a push may take its
// partner's, and a copy between records leaves what it frees with the record
// whose pair has fewer. So the record that takes the trials gets back every
// node it pushed once the other record lets go of it, and a layer whose
// records were made with their reserve allocates nothing for memories up to
// kReservedEntries entries a stack, as long as each of its records keeps one
// role, the trial or the accepted state, as hosts use them.
//
// pop and top on an empty stack are not reached along valid strain paths;
// they do nothing and give NaN, so a NaN trial strain cannot crash an update.
struct ReversalNode {
    double value;
    ReversalNode* below;  // holds one reference to it; null at the bottom
    std::atomic<std::size_t> references;
};

// Entries kept by value on top of the shared chain.
constexpr std::size_t kRecentEntries = 8;
static_assert(kRecentEntries >= 2, "copy_contents copies the first two entries one by one");

struct ReversalStack {
    double recent[kRecentEntries] = {};  // the top entries, the topmost last
    std::size_t recent_count = 0;
    ReversalNode* older = nullptr;  // the entries below `recent`, topmost first; holds one reference
    std::size_t size = 0;           // entries in all
    ReversalNode* spare = nullptr;  // nodes kept for reuse, linked through `below`
    std::size_t spare_count = 0;

    ReversalStack() = default;
    ReversalStack(const ReversalStack& other);
    ReversalStack& operator=(const ReversalStack& other);
    ~ReversalStack();
};

// The depth a stack holds without allocating once reserved: 64 entries, a
// memory 126 reversals deep, beyond the nesting that the strong shaking of
// the tests and benchmarks leaves between two resets (none of them
// allocates once its steps run).
constexpr std::size_t kReservedEntries = 64;

namespace reversal_nodes {

// The nodes stack_reserve gives a stack: the entries below `recent`.
constexpr std::size_t kReservedNodes = kReservedEntries - kRecentEntries;

// The spare nodes a stack keeps: all that a layer's two records reserve for
// one pair of stacks, so that none of them is ever freed as they move
// between the four stacks; beyond that a deep excursion's nodes are freed
// as it closes. At most 224 × 24 bytes a stack lie idle.
constexpr std::size_t kSpareLimit = 4 * kReservedNodes;

inline void take_reference(ReversalNode* node) {
    if (node != nullptr) node->references.fetch_add(1, std::memory_order_relaxed);
}

// Whether the caller's reference was the last. The plain load spares the
// read-modify-write when the node is not shared: no one else can then take a
// reference to it.
inline bool drop_reference(ReversalNode* node) {
    return node->references.load(std::memory_order_acquire) == 1 ||
           node->references.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

inline void keep_or_free(ReversalStack& keeper, ReversalNode* node) {
    if (keeper.spare_count < kSpareLimit) {
        node->below = keeper.spare;
        keeper.spare = node;
        ++keeper.spare_count;
    } else {
        delete node;
    }
}

// Drops one reference to `node` and, down the chain, to every node whose last
// reference that was; `keeper` gets those nodes.
inline void release_chain(ReversalStack& keeper, ReversalNode* node) {
    while (node != nullptr && drop_reference(node)) {
        ReversalNode* below = node->below;
        keep_or_free(keeper, node);
        node = below;
    }
}

// A spare node of the stack's, or of its partner's when it has none.
inline ReversalNode* new_node(ReversalStack& stack, ReversalStack& partner) {
    ReversalStack& source = stack.spare != nullptr ? stack : partner;
    ReversalNode* node = source.spare;
    if (node == nullptr) return new ReversalNode;
    source.spare = node->below;
    --source.spare_count;
    return node;
}

// `keeper` names the stack that gets the nodes `to` lets go of; it is asked
// only when `to` does let go of a chain, which few copies do.
template <class Keeper>
inline void copy_contents(ReversalStack& to, const ReversalStack& from, Keeper keeper) {
    // Most stacks hold one or two entries: those two are copied one by one,
    // as wide as they were written (see copy_header in entry_points.cpp), and
    // the rest, when there are more, in one fixed-size copy, which compiles
    // to a few wide moves. A loop of count entries would become a call of
    // memcpy, which costs more than the copy itself. Entries above the count
    // are copied along unread.
    to.recent[0] = from.recent[0];
    to.recent[1] = from.recent[1];
    if (from.recent_count > 2) {
        std::memcpy(to.recent + 2, from.recent + 2, sizeof to.recent - 2 * sizeof to.recent[0]);
    }
    to.recent_count = from.recent_count;
    to.size = from.size;
    if (to.older == from.older) return;  // the same chain: the same entries
    take_reference(from.older);
    ReversalNode* const old_chain = to.older;
    to.older = from.older;
    release_chain(keeper(), old_chain);
}

}  // namespace reversal_nodes

inline std::size_t stack_size(const ReversalStack& stack) { return stack.size; }

inline double stack_top(const ReversalStack& stack) {
    if (stack.recent_count > 0) return stack.recent[stack.recent_count - 1];
    return stack.older == nullptr ? std::numeric_limits<double>::quiet_NaN() : stack.older->value;
}

// Only a push onto a full `recent` needs a node, to move its bottom entry
// onto the chain: a spare of the stack's or its partner's, or a new one; a
// failed allocation leaves the stack as it was.
inline void stack_push(ReversalStack& stack, double value, ReversalStack& partner) {
    if (stack.recent_count == kRecentEntries) {
        ReversalNode* const node = reversal_nodes::new_node(stack, partner);
        node->value = stack.recent[0];
        node->below = stack.older;  // the stack's reference to the chain passes to the node
        node->references.store(1, std::memory_order_relaxed);
        stack.older = node;
        for (std::size_t i = 1; i < kRecentEntries; ++i) stack.recent[i - 1] = stack.recent[i];
        stack.recent_count = kRecentEntries - 1;
    }
    stack.recent[stack.recent_count] = value;
    ++stack.recent_count;
    ++stack.size;
}

inline void stack_push(ReversalStack& stack, double value) { stack_push(stack, value, stack); }

inline void stack_pop(ReversalStack& stack) {
    if (stack.recent_count > 0) {
        --stack.recent_count;
        --stack.size;
        return;
    }
    ReversalNode* const node = stack.older;
    if (node == nullptr) return;
    --stack.size;
    if (node->references.load(std::memory_order_acquire) == 1) {
        stack.older = node->below;  // the node's reference to it passes to the stack
        reversal_nodes::keep_or_free(stack, node);
        return;
    }
    reversal_nodes::take_reference(node->below);
    stack.older = node->below;
    reversal_nodes::release_chain(stack, node);
}

// Empties the stack in constant time, whatever its depth, unless this was the
// last hold on a chain, which it then frees.
inline void stack_clear(ReversalStack& stack) {
    ReversalNode* const chain = stack.older;
    stack.older = nullptr;
    stack.recent_count = 0;
    stack.size = 0;
    reversal_nodes::release_chain(stack, chain);
}

// Empties the stack and pushes `value`: a stack_clear and a stack_push, with
// no test for a full `recent`.
inline void stack_restart(ReversalStack& stack, double value) {
    ReversalNode* const chain = stack.older;
    stack.older = nullptr;
    stack.recent[0] = value;
    stack.recent_count = 1;
    stack.size = 1;
    if (chain != nullptr) reversal_nodes::release_chain(stack, chain);
}

// Gives the stack kReservedNodes spare nodes, counting those it has. A
// failed allocation leaves it with those it got, which its destructor frees.
inline void stack_reserve(ReversalStack& stack) {
    while (stack.spare_count < reversal_nodes::kReservedNodes) {
        ReversalNode* const node = new ReversalNode;
        node->below = stack.spare;
        stack.spare = node;
        ++stack.spare_count;
    }
}

// Exchanges whole contents without copying a node; `recent` is of fixed size.
inline void stack_swap(ReversalStack& a, ReversalStack& b) {
    std::swap(a.recent, b.recent);
    std::swap(a.recent_count, b.recent_count);
    std::swap(a.older, b.older);
    std::swap(a.size, b.size);
    // The spare nodes go along with the entries that will be popped onto them.
    std::swap(a.spare, b.spare);
    std::swap(a.spare_count, b.spare_count);
}

// Afterwards `to` holds `from`'s entries in order; changing either stack
// later never shows in the other.
inline void stack_copy(ReversalStack& to, const ReversalStack& from) {
    if (&to != &from) reversal_nodes::copy_contents(to, from, [&to]() -> ReversalStack& { return to; });
}

// stack_copy for two stacks that are both the caller's to change: the nodes
// `to` lets go of are kept by whichever of the two has fewer spares with its
// partner, so that accepting and discarding trials leaves spares where the
// next push will be.
inline void stack_copy_sharing_spares(ReversalStack& to, ReversalStack& from, const ReversalStack& to_partner,
                                      const ReversalStack& from_partner) {
    if (&to == &from) return;
    reversal_nodes::copy_contents(to, from, [&]() -> ReversalStack& {
        return to.spare_count + to_partner.spare_count <= from.spare_count + from_partner.spare_count ? to : from;
    });
}

inline ReversalStack::ReversalStack(const ReversalStack& other)
    : recent_count(other.recent_count), older(other.older), size(other.size) {
    for (std::size_t i = 0; i < kRecentEntries; ++i) recent[i] = other.recent[i];
    reversal_nodes::take_reference(older);
}

inline ReversalStack& ReversalStack::operator=(const ReversalStack& other) {
    stack_copy(*this, other);
    return *this;
}

inline ReversalStack::~ReversalStack() {
    reversal_nodes::release_chain(*this, older);
    while (spare != nullptr) {
        ReversalNode* const below = spare->below;
        delete spare;
        spare = below;
    }
}
