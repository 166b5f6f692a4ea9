#include "nonlinear/tridiagonal.hpp"

namespace dampmatch_site {

void factor_tridiagonal(const std::vector<double>& diagonal, const std::vector<double>& off_diagonal,
                        TridiagonalFactors& factors) {
    const std::size_t n = diagonal.size();
    factor_tridiagonal_rows(
        n, [&](std::size_t i) { return TridiagonalRow{diagonal[i], i + 1 < n ? off_diagonal[i] : 0.0}; }, factors);
}

void solve_tridiagonal(const TridiagonalFactors& factors, const std::vector<double>& rhs,
                       std::vector<double>& solution) {
    const std::size_t n = rhs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double carried = i > 0 ? factors.off_diagonal[i - 1] * solution[i - 1] : 0.0;
        solution[i] = (rhs[i] - carried) * factors.inverse_pivot[i];
    }
    for (std::size_t i = n - 1; i-- > 0;) solution[i] -= factors.upper[i] * solution[i + 1];
}

void solve_tridiagonal(const TridiagonalFactors& factors, std::vector<double>& rhs) {
    solve_tridiagonal(factors, rhs, rhs);
}

}  // namespace dampmatch_site
