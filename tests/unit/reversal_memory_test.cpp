#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hysteresis/reversal_memory.hpp"

namespace {

using Entries = std::vector<double>;

struct Snapshot {
    Entries o, t, os, ts;
    bool operator==(const Snapshot& other) const {
        return o == other.o && t == other.t && os == other.os && ts == other.ts;
    }
};

Entries entries_of(const ReversalStack& stack) {
    // Drain a copy: the stack's own interface is all a test should need.
    ReversalStack copy;
    stack_copy(copy, stack);
    Entries top_first;
    while (stack_size(copy) > 0) {
        top_first.push_back(stack_top(copy));
        stack_pop(copy);
    }
    return Entries(top_first.rbegin(), top_first.rend());
}

Snapshot snapshot(const ReversalMemory& m) {
    return {entries_of(m.origin_strains), entries_of(m.target_strains), entries_of(m.origin_stresses),
            entries_of(m.target_stresses)};
}

std::ostream& operator<<(std::ostream& os, const Entries& e) {
    os << '[';
    for (double v : e) os << v << ' ';
    return os << ']';
}
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    return os << "O" << s.o << " T" << s.t << " OS" << s.os << " TS" << s.ts;
}

}  // namespace

// The reversal-memory table: strains in 1e-3, stresses stand-ins τx = 10·x.
TEST(ReversalMemory, NestedLoopsUpdateByUpdate) {
    ReversalMemory m;
    const double ta = 20, tc = 5, te = 15, tg = 8, ti = 13, tl = -25;

    reset_memory(m, 2, ta);  // b
    EXPECT_EQ(snapshot(m), (Snapshot{{2}, {-2}, {ta}, {-ta}}));
    EXPECT_FALSE(close_loops(m, -1, 1));
    EXPECT_FALSE(close_loops(m, -1, 0.5));  // c

    push_reversal(m, 0.5, tc);  // d
    EXPECT_FALSE(close_loops(m, +1, 1));
    EXPECT_EQ(snapshot(m), (Snapshot{{-2, 0.5}, {2}, {-ta, tc}, {ta}}));

    push_reversal(m, 1.5, te);  // f
    EXPECT_FALSE(close_loops(m, -1, 1)) << "-1 x 1 >= -1 x 0.5 is false";
    EXPECT_EQ(snapshot(m), (Snapshot{{2, 1.5}, {-2, 0.5}, {ta, te}, {-ta, tc}}));

    push_reversal(m, 0.8, tg);  // h
    EXPECT_FALSE(close_loops(m, +1, 1.1));
    EXPECT_EQ(snapshot(m), (Snapshot{{-2, 0.5, 0.8}, {2, 1.5}, {-ta, tc, tg}, {ta, te}}));

    push_reversal(m, 1.3, ti);  // j
    EXPECT_FALSE(close_loops(m, -1, 1));
    EXPECT_EQ(snapshot(m), (Snapshot{{2, 1.5, 1.3}, {-2, 0.5, 0.8}, {ta, te, ti}, {-ta, tc, tg}}));

    EXPECT_TRUE(close_loops(m, -1, 0.4));  // k: two levels at once, the outermost stays
    EXPECT_EQ(snapshot(m), (Snapshot{{2}, {-2}, {ta}, {-ta}}));

    EXPECT_FALSE(close_loops(m, -1, -2.5));  // l: a single target is never removed
    EXPECT_EQ(snapshot(m), (Snapshot{{2}, {-2}, {ta}, {-ta}}));

    reset_memory(m, -2.5, tl);  // m
    EXPECT_EQ(snapshot(m), (Snapshot{{-2.5}, {2.5}, {tl}, {-tl}}));
}

TEST(ReversalMemory, ResetEmptiesDeeperStacksFirst) {
    ReversalMemory m;
    reset_memory(m, 1, 1);
    push_reversal(m, 0.2, 0.3);
    push_reversal(m, 0.6, 0.7);
    push_reversal(m, 0.4, 0.5);
    ASSERT_EQ(stack_size(m.origin_strains), 3u);
    ASSERT_EQ(stack_size(m.target_strains), 2u);
    reset_memory(m, 3, 4);
    EXPECT_EQ(snapshot(m), (Snapshot{{3}, {-3}, {4}, {-4}}));
}

TEST(ReversalMemory, ClosesOnEqualityAndRestoresThePriorBranch) {
    ReversalMemory m;
    reset_memory(m, 2, 20);
    push_reversal(m, -1, -10);
    const Snapshot before = snapshot(m);
    push_reversal(m, 1, 10);  // p: branch from 1 towards -1
    push_reversal(m, 0, 0);   // q: branch from 0 towards p
    EXPECT_FALSE(close_loops(m, +1, std::nextafter(1.0, 0.0)));
    EXPECT_TRUE(close_loops(m, +1, 1.0)) << "reaching p exactly closes the loop";
    EXPECT_EQ(snapshot(m), before) << "the branch from before the reversal at p resumes";
}

TEST(ReversalMemory, DeepCopyIsIndependentAndSwapExchangesContents) {
    ReversalMemory a;
    reset_memory(a, 1, 2);
    push_reversal(a, 0.5, 0.6);
    ReversalMemory b;
    copy_memory(b, a);
    const Snapshot original = snapshot(a);
    push_reversal(b, 0.7, 0.8);
    stack_pop(b.origin_strains);
    EXPECT_EQ(snapshot(a), original);

    ReversalStack x, y;
    stack_push(x, 1);
    stack_push(x, 2);
    stack_push(y, 3);
    stack_swap(x, y);
    EXPECT_EQ(entries_of(x), (Entries{3}));
    EXPECT_EQ(entries_of(y), (Entries{1, 2}));
}

TEST(ReversalMemory, ResetFromAnotherMemoryEqualsCopyThenResetWhateverTheTargetHeld) {
    // Memories deeper than the entries a stack keeps by value, balanced as
    // along every path, and unbalanced as no update leaves them.
    ReversalMemory deep;
    reset_memory(deep, 1, 2);
    for (int k = 0; k < 12; ++k) push_reversal(deep, 0.9 - 0.05 * k, 1.8 - 0.1 * k);
    ReversalMemory unbalanced;
    copy_memory(unbalanced, deep);
    stack_pop(unbalanced.origin_stresses);
    stack_push(unbalanced.target_strains, 0.25);

    for (const ReversalMemory* from : {&deep, &unbalanced}) {
        ReversalMemory expected;
        copy_memory(expected, *from);
        reset_memory(expected, 3, 4);
        for (const ReversalMemory* held : {&deep, &unbalanced}) {
            ReversalMemory to;
            copy_memory(to, *held);
            reset_memory_from(to, *from, 3, 4);
            EXPECT_EQ(snapshot(to), snapshot(expected));
        }
        ReversalMemory fresh;
        reset_memory_from(fresh, *from, 3, 4);
        EXPECT_EQ(snapshot(fresh), snapshot(expected));
    }
}

namespace {

// The memory as growable arrays, read straight from what each operation means.
struct ReferenceMemory {
    Entries o, t, os, ts;

    void reset(double strain, double stress) {
        o = {strain};
        t = {-strain};
        os = {stress};
        ts = {-stress};
    }
    void push(double strain, double stress) {
        std::swap(o, t);
        o.push_back(strain);
        std::swap(os, ts);
        os.push_back(stress);
    }
    void close(double sign, double strain) {
        while (t.size() >= 2 && sign * strain >= sign * t.back()) {
            o.pop_back();
            t.pop_back();
            os.pop_back();
            ts.pop_back();
        }
    }
};

}  // namespace

// Deep enough that every stack keeps entries both by value and on the shared
// chain; each step works on a trial copy and is accepted, as the update is.
TEST(ReversalMemory, TwentyFourNestedLoopsUnwoundOneLevelAtATimeMatchGrowableArrays) {
    ReversalMemory accepted, trial;
    ReferenceMemory reference;
    int step = 0;
    // Whether the accepted memory holds the reference's entries; the first step that does not is reported.
    auto accept_and_compare = [&]() {
        copy_memory_sharing_spares(accepted, trial);
        const Snapshot expected{reference.o, reference.t, reference.os, reference.ts};
        EXPECT_EQ(snapshot(accepted), expected) << "after step " << step++;
        return !testing::Test::HasFailure();
    };

    copy_memory(trial, accepted);
    reset_memory(trial, 1.0, 10.0);
    reference.reset(1.0, 10.0);
    ASSERT_TRUE(accept_and_compare());

    // Reversal k: a minimum for odd k, a maximum for even k, each inside the loop before.
    auto reversal = [](int k) { return (k % 2 == 0 ? 1.0 : -1.0) * (1.0 - k / 32.0); };
    for (int k = 1; k <= 24; ++k) {
        const double x = reversal(k);
        const double onwards = k % 2 == 0 ? -1.0 : +1.0;
        copy_memory(trial, accepted);
        push_reversal(trial, x, 10.0 * x);
        reference.push(x, 10.0 * x);
        EXPECT_FALSE(close_loops(trial, onwards, x + onwards * 1e-3)) << "reversal " << k << " is nested";
        ASSERT_TRUE(accept_and_compare());
    }
    ASSERT_GT(stack_size(accepted.origin_strains), kRecentEntries + 4) << "entries on the shared chain";

    // Falling from the innermost maximum: each earlier minimum reached closes one level.
    for (int k = 23; k >= 1; k -= 2) {
        copy_memory(trial, accepted);
        EXPECT_TRUE(close_loops(trial, -1.0, reversal(k))) << "at reversal " << k;
        reference.close(-1.0, reversal(k));
        ASSERT_TRUE(accept_and_compare());
    }
    EXPECT_EQ(snapshot(accepted), (Snapshot{{1.0}, {-1.0}, {10.0}, {-10.0}})) << "back on the outermost loop";
}
