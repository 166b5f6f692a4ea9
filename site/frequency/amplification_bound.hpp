#pragma once
// What a run says where the bound on the amplification below the input
// motion's depth (InputDepth) acted: a warning naming the frequencies and the
// amplifications it cut, or a refusal where it cut most of the band.
#include <string>
#include <vector>

#include "frequency/transfer_functions.hpp"

namespace dampmatch_site {

// The largest amplification a run applies below the motion's depth unless
// told otherwise: a motion may be taken down through a node of the column's
// standing wave or through its damping by at most a factor of ten, beyond
// which the record's noise, not its signal, makes what comes out.
constexpr double default_max_amplification = 10.0;

// The motion's place and bound as a run is given them, and how the caller
// names them in messages.
struct BoundedInput {
    InputDepth depth;
    std::string depth_key = "--motion-depth";
    std::string bound_key = "--max-amplification";
};

// Empty where the bound did not act. The bands are runs of neighbouring bins
// `df_hz` apart, up to `max_frequency_hz` (the band the sublayers resolve)
// one by one, above it together. Throws InputError naming the bound's key and
// value where it acted on more than half of the bins up to max_frequency_hz:
// the motion taken down is then more the bound's than the record's.
std::string amplification_bound_warning(const std::vector<BoundedFrequency>& bounded, const BoundedInput& input,
                                        double df_hz, double max_frequency_hz);

// The same on a grid of any spacing, increasing (the RVT's, even in log):
// neighbouring bins of the grid make a band.
std::string amplification_bound_warning(const std::vector<BoundedFrequency>& bounded, const BoundedInput& input,
                                        const std::vector<double>& frequency_hz, double max_frequency_hz);

}  // namespace dampmatch_site
