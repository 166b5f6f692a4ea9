#pragma once
#include <vector>

// Thomas elimination without pivoting; n is taken from the sub-diagonal.
// sub[0] and super[n-1] lie outside the matrix. A zero pivot gives inf/NaN.
std::vector<double> solve_tridiagonal(const std::vector<double>& sub,
                                      const std::vector<double>& diag,
                                      const std::vector<double>& super,
                                      const std::vector<double>& rhs);
