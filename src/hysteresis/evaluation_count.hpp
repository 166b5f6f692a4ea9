#pragma once
// Residual evaluations and branch set-ups made per loop update, counted only
// in the benchmarks' counting build (DAMPMATCH_COUNT_EVALUATIONS). In every
// other build count_evaluations hands the residual through untouched and
// count_branch_setup does nothing, so the shipped library pays nothing.
#include <cstdint>

#if defined(DAMPMATCH_COUNT_EVALUATIONS)
struct EvaluationCounts {
    std::uint64_t loop_updates;
    std::uint64_t residuals;
    std::uint64_t branch_setups;
};

EvaluationCounts& evaluation_counts();

template <class Residual>
struct CountedResidual {
    Residual residual;
    double operator()(double x) const {
        ++evaluation_counts().residuals;
        return residual(x);
    }
};

template <class Residual>
CountedResidual<Residual> count_evaluations(const Residual& residual) {
    ++evaluation_counts().loop_updates;
    return {residual};
}

inline void count_branch_setup() { ++evaluation_counts().branch_setups; }
#else
template <class Residual>
const Residual& count_evaluations(const Residual& residual) {
    return residual;
}

inline void count_branch_setup() {}
#endif
