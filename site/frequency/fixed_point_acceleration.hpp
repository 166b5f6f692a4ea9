#pragma once
// Anderson acceleration of a fixed-point iteration x = g(x): the next iterate
// mixes the last few g(x) so that the residuals g(x) - x they came with
// cancel as far as a least-squares fit allows. Where plain iteration creeps
// towards its fixed point (each step a few percent of the way), this takes
// it in a handful of steps, and it needs nothing but the values of g.
#include <cstddef>
#include <vector>

namespace dampmatch_site {

struct AndersonAcceleration {
    std::size_t memory = 4;  // how many earlier steps the fit uses
    // The differences of successive iterates' g(x) and residuals, oldest first.
    std::vector<std::vector<double>> g_steps;
    std::vector<std::vector<double>> residual_steps;
    std::vector<double> last_g;
    std::vector<double> last_residual;
};

// The next iterate after x with g(x) = gx: gx itself on the first call and
// after forget(), the accelerated one after that.
std::vector<double> next_iterate(AndersonAcceleration& state, const std::vector<double>& x,
                                 const std::vector<double>& gx);

// Starts afresh from the next call: for when the residuals grew.
void forget(AndersonAcceleration& state);

}  // namespace dampmatch_site
