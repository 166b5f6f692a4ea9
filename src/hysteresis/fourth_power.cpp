#include "hysteresis/fourth_power.hpp"

namespace {
bool detect_fused_multiply_add() {
#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
    // Also tells whether the system saves the registers such code uses.
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
#else
    return false;
#endif
}

const bool kFusedMultiplyAdd = detect_fused_multiply_add();
}  // namespace

bool fused_multiply_add_available() { return kFusedMultiplyAdd; }

double fourth_power_split(double u) { return fourth_power_by<SplitProduct>(u); }
bool proven_fourth_power_split(double u, double& value) { return proven_fourth_power<SplitProduct>(u, value); }

#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
__attribute__((target("fma"), flatten)) double fourth_power_fused(double u) {
    return fourth_power_by<FusedProduct>(u);
}
__attribute__((target("fma"), flatten)) bool proven_fourth_power_fused(double u, double& value) {
    return proven_fourth_power<FusedProduct>(u, value);
}
#else
double fourth_power_fused(double u) { return fourth_power(u); }
bool proven_fourth_power_fused(double u, double& value) { return proven_fourth_power<SplitProduct>(u, value); }
#endif
