#pragma once
// A symmetric tridiagonal system, factored and solved (Thomas algorithm): the
// shear column's effective stiffness, refactored at every equilibrium
// iteration, so both run in place.
#include <vector>

namespace dampmatch_site {

struct TridiagonalFactors {
    std::vector<double> inverse_pivot;  // 1 / pivot of each row
    std::vector<double> upper;          // the eliminated super-diagonal, divided by the pivot
    std::vector<double> off_diagonal;   // the matrix's own, row i to row i + 1
};

// diagonal[i], and off_diagonal[i] between rows i and i + 1 (one fewer).
// The matrix must be diagonally dominant; no pivoting. Refactoring a system
// of the size `factors` already has allocates nothing.
void factor_tridiagonal(const std::vector<double>& diagonal, const std::vector<double>& off_diagonal,
                        TridiagonalFactors& factors);

// Overwrites rhs with the solution; allocates nothing.
void solve_tridiagonal(const TridiagonalFactors& factors, std::vector<double>& rhs);

}  // namespace dampmatch_site
