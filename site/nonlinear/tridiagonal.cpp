#include "nonlinear/tridiagonal.hpp"

namespace dampmatch_site {

void factor_tridiagonal(const std::vector<double>& diagonal, const std::vector<double>& off_diagonal,
                        TridiagonalFactors& factors) {
    const std::size_t n = diagonal.size();
    factors.inverse_pivot.resize(n);
    factors.upper.resize(n);
    factors.off_diagonal.assign(off_diagonal.begin(), off_diagonal.end());
    double upper_before = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double below = i > 0 ? off_diagonal[i - 1] : 0.0;
        const double inverse_pivot = 1 / (diagonal[i] - below * upper_before);
        factors.inverse_pivot[i] = inverse_pivot;
        upper_before = i + 1 < n ? off_diagonal[i] * inverse_pivot : 0.0;
        factors.upper[i] = upper_before;
    }
}

void solve_tridiagonal(const TridiagonalFactors& factors, std::vector<double>& rhs) {
    const std::size_t n = rhs.size();
    for (std::size_t i = 0; i < n; ++i) {
        const double carried = i > 0 ? factors.off_diagonal[i - 1] * rhs[i - 1] : 0.0;
        rhs[i] = (rhs[i] - carried) * factors.inverse_pivot[i];
    }
    for (std::size_t i = n - 1; i-- > 0;) rhs[i] -= factors.upper[i] * rhs[i + 1];
}

}  // namespace dampmatch_site
