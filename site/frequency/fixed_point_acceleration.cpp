#include "frequency/fixed_point_acceleration.hpp"

#include <Eigen/Dense>

namespace dampmatch_site {

std::vector<double> next_iterate(AndersonAcceleration& state, const std::vector<double>& x,
                                 const std::vector<double>& gx) {
    const std::size_t n = x.size();
    std::vector<double> residual(n);
    for (std::size_t i = 0; i < n; ++i) residual[i] = gx[i] - x[i];
    if (!state.last_g.empty()) {
        std::vector<double> g_step(n), residual_step(n);
        for (std::size_t i = 0; i < n; ++i) {
            g_step[i] = gx[i] - state.last_g[i];
            residual_step[i] = residual[i] - state.last_residual[i];
        }
        state.g_steps.push_back(std::move(g_step));
        state.residual_steps.push_back(std::move(residual_step));
        if (state.g_steps.size() > state.memory) {
            state.g_steps.erase(state.g_steps.begin());
            state.residual_steps.erase(state.residual_steps.begin());
        }
    }
    state.last_g = gx;
    state.last_residual = residual;
    const std::size_t m = state.g_steps.size();
    if (m == 0) return gx;

    // γ = argmin |residual - ΔF γ|; next = gx - ΔG γ.
    Eigen::MatrixXd steps(n, m);
    Eigen::VectorXd target(n);
    for (std::size_t i = 0; i < n; ++i) {
        target(i) = residual[i];
        for (std::size_t j = 0; j < m; ++j) steps(i, j) = state.residual_steps[j][i];
    }
    const Eigen::VectorXd weights = steps.completeOrthogonalDecomposition().solve(target);
    std::vector<double> next = gx;
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t i = 0; i < n; ++i) next[i] -= weights(j) * state.g_steps[j][i];
    }
    return next;
}

void forget(AndersonAcceleration& state) {
    state.g_steps.clear();
    state.residual_steps.clear();
    state.last_g.clear();
    state.last_residual.clear();
}

}  // namespace dampmatch_site
