#pragma once
// A symmetric tridiagonal system, factored once and solved many times
// (Thomas algorithm): the shear column's effective stiffness.
#include <vector>

namespace dampmatch_site {

struct TridiagonalFactors {
    std::vector<double> inverse_pivot;  // 1 / pivot of each row
    std::vector<double> upper;          // the eliminated super-diagonal, divided by the pivot
    std::vector<double> off_diagonal;   // the matrix's own, row i to row i + 1
};

// diagonal[i], and off_diagonal[i] between rows i and i + 1 (one fewer).
// The matrix must be diagonally dominant; no pivoting.
TridiagonalFactors factor_tridiagonal(const std::vector<double>& diagonal, const std::vector<double>& off_diagonal);

// Overwrites rhs with the solution; allocates nothing.
void solve_tridiagonal(const TridiagonalFactors& factors, std::vector<double>& rhs);

}  // namespace dampmatch_site
