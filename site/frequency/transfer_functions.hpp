#pragma once
// Vertically propagating SH waves through a layered, damped column: up- and
// down-going wave amplitudes layer by layer from the free surface down, and
// from them the response to a unit input displacement.
#include <complex>
#include <limits>
#include <optional>
#include <vector>

#include "common/work_pool.hpp"
#include "frequency/soil_column.hpp"
#include "motion/motion.hpp"
#include "profile/viscous_damping.hpp"

namespace dampmatch_site {

// Where the input motion is given. At the column's base (the default): the
// outcrop motion of the half-space (outcrop) or the motion at its top
// (within). At a depth in the column: the motion there (within) or twice the
// up-going wave of the sublayer holding it (outcrop), the response above and
// below it, to the half-space, computed from it.
//
// Below that depth the motion is taken down, which multiplies it by the
// inverse of the column's response: at the frequencies where the depth lies
// on a node of the column's standing wave, and where damping has swallowed
// the wave on its way up, by a great deal. At each frequency every transfer
// function below the depth is then scaled by one factor, so that the largest
// motion's (of a sublayer's top or the base) is at most `max_amplification`.
struct InputDepth {
    std::optional<double> depth_m;  // from the surface; empty or at the base: the base
    double max_amplification = std::numeric_limits<double>::infinity();
};

// A frequency where the bound acted, and the largest amplification below the
// input's depth before it did.
struct BoundedFrequency {
    double frequency_hz = 0;
    double amplification = 0;
};

// Indexed [layer][frequency], per unit input motion (InputDepth).
struct TransferFunctions {
    std::vector<double> frequency_hz;
    // Displacement (or velocity, or acceleration) at the top of each layer
    // over the input's; the first is the surface.
    std::vector<std::vector<std::complex<double>>> top;
    // At the base of the column, on the half-space.
    std::vector<std::complex<double>> base;
    // Shear strain du/dz at the mid-depth of each layer per metre of input
    // displacement.
    std::vector<std::vector<std::complex<double>>> mid_strain_per_m;
    // With the input at a depth in the column and a finite bound: where it acted.
    std::vector<BoundedFrequency> bounded;
};

// What a caller reads: an equivalent-linear iteration needs only the strains
// (`top` is then left empty), the results everything; `tops` fills `top` and
// `base` and leaves `mid_strain_per_m` as it was, for the results of a column
// whose strains the last call computed.
enum class TransferParts { strains, tops, everything };

// `viscous` adds its frequency-dependent damping ratio to every layer's own
// (not to the half-space's): the column a time-domain run with Rayleigh
// damping solves. `at_frequency`, where given, sets the layers' G and damping
// at each frequency from the ones given.
TransferFunctions transfer_functions(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                                     const std::vector<double>& frequency_hz, const ViscousDamping& viscous = {},
                                     const LayersAtFrequency& at_frequency = {}, const InputDepth& input = {});

// The same into `into`, whose arrays are kept where they already have the
// sizes: an iteration over the same column and frequencies allocates and
// clears nothing, every value being written afresh. With a pool, ranges of
// frequencies are solved on its threads (`at_frequency` is then called from
// several at once), every value the same as on one.
void transfer_functions(TransferFunctions& into, TransferParts parts, const std::vector<ColumnLayer>& layers,
                        const HalfSpace& base, MotionType type, const std::vector<double>& frequency_hz,
                        const ViscousDamping& viscous = {}, const LayersAtFrequency& at_frequency = {},
                        const InputDepth& input = {}, WorkPool* pool = nullptr);

}  // namespace dampmatch_site
