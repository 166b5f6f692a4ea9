// The counting build's tally and the one extra entry point that reads it.
#include "hysteresis/evaluation_count.hpp"

EvaluationCounts& evaluation_counts() {
    static EvaluationCounts counts{};
    return counts;
}

extern "C" __attribute__((visibility("default"))) void dampmatch_take_evaluation_counts(
    std::uint64_t* loop_updates, std::uint64_t* residuals, std::uint64_t* branch_setups) {
    *loop_updates = evaluation_counts().loop_updates;
    *residuals = evaluation_counts().residuals;
    *branch_setups = evaluation_counts().branch_setups;
    evaluation_counts() = {};
}
