#pragma once
// A symmetric tridiagonal system, factored and solved (Thomas algorithm): the
// shear column's effective stiffness, refactored at every equilibrium
// iteration, so both run in place.
#include <cstddef>
#include <vector>

namespace dampmatch_site {

struct TridiagonalFactors {
    std::vector<double> inverse_pivot;  // 1 / pivot of each row
    std::vector<double> upper;          // the eliminated super-diagonal, divided by the pivot
    std::vector<double> off_diagonal;   // the matrix's own, row i to row i + 1
};

struct TridiagonalRow {
    double diagonal;
    double off_diagonal;  // to the next row; unused in the last
};

// Factors the n rows row(i) gives, in order, as they are made: a caller that
// builds the matrix row by row need not store it first.
template <typename Row>
void factor_tridiagonal_rows(std::size_t n, Row&& row, TridiagonalFactors& factors) {
    factors.inverse_pivot.resize(n);
    factors.upper.resize(n);
    factors.off_diagonal.resize(n > 0 ? n - 1 : 0);
    double upper_before = 0, below = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TridiagonalRow made = row(i);
        const double inverse_pivot = 1 / (made.diagonal - below * upper_before);
        factors.inverse_pivot[i] = inverse_pivot;
        upper_before = i + 1 < n ? made.off_diagonal * inverse_pivot : 0.0;
        factors.upper[i] = upper_before;
        if (i + 1 < n) factors.off_diagonal[i] = below = made.off_diagonal;
    }
}

// diagonal[i], and off_diagonal[i] between rows i and i + 1 (one fewer).
// The matrix must be diagonally dominant; no pivoting. Refactoring a system
// of the size `factors` already has allocates nothing.
void factor_tridiagonal(const std::vector<double>& diagonal, const std::vector<double>& off_diagonal,
                        TridiagonalFactors& factors);

// Overwrites rhs with the solution; allocates nothing.
void solve_tridiagonal(const TridiagonalFactors& factors, std::vector<double>& rhs);

// The solution for rhs into `solution` (of rhs's size), rhs left as it is.
void solve_tridiagonal(const TridiagonalFactors& factors, const std::vector<double>& rhs,
                       std::vector<double>& solution);

}  // namespace dampmatch_site
