#include "calibration/tridiagonal_solve.hpp"

std::vector<double> solve_tridiagonal(const std::vector<double>& sub,
                                      const std::vector<double>& diag,
                                      const std::vector<double>& super,
                                      const std::vector<double>& rhs) {
    const std::size_t n = sub.size();
    std::vector<double> u(n);
    if (n == 0) return u;
    std::vector<double> e(n);
    std::vector<double> g(n);
    e[0] = super[0] / diag[0];
    g[0] = rhs[0] / diag[0];
    for (std::size_t i = 1; i < n; ++i) {
        const double m = diag[i] - sub[i] * e[i - 1];
        e[i] = super[i] / m;
        g[i] = (rhs[i] - sub[i] * g[i - 1]) / m;
    }
    u[n - 1] = g[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) u[i] = g[i] - e[i] * u[i + 1];
    return u;
}
