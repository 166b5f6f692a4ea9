#pragma once
// Residual evaluations per loop update, counted only in the benchmarks'
// counting build (DAMPMATCH_COUNT_EVALUATIONS). In every other build
// count_evaluations hands the residual through untouched, so the shipped
// library pays nothing.
#include <cstdint>

#if defined(DAMPMATCH_COUNT_EVALUATIONS)
struct EvaluationCounts {
    std::uint64_t loop_updates;
    std::uint64_t residuals;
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
#else
template <class Residual>
const Residual& count_evaluations(const Residual& residual) {
    return residual;
}
#endif
