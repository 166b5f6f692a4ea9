#pragma once
// The equivalent-linear method: linear solutions repeated with each
// sublayer's G and damping read off its curve set at an effective strain, a
// fixed fraction of the largest strain of a solution, until the strains the
// properties are read at and the ones their solution gives agree: the fixed
// point, reached with Anderson acceleration.
#include <optional>
#include <string>
#include <vector>

#include "frequency/amplification_bound.hpp"
#include "frequency/strain_spectrum_shape.hpp"
#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "result_records/site_results.hpp"

namespace dampmatch_site {

struct EquivalentLinearOptions {
    std::optional<double> magnitude;     // of the earthquake, for the effective strain ratio
    std::optional<double> strain_ratio;  // effective over largest strain; else from the magnitude
    int max_iterations = 20;
    // On every sublayer's effective strain, G and damping: how far the last
    // solution's strains may lie from the fixed point (estimated), and its
    // G and damping from those it was solved with.
    double tolerance_percent = 1.0;
    std::vector<double> output_depths_m;  // histories at these depths (depth_response)
    // Each frequency's G and damping from its own strain: the effective strain
    // times the shape of the strain's Fourier spectrum (Kausel and Assimaki 2002).
    bool frequency_dependent = false;
    StrainShapeForm strain_shape = StrainShapeForm::smoothed;  // of the strain's spectrum, where frequency_dependent
    // Where the motion is given (InputDepth): every solution's strains, the
    // deconvolved motion's own where it is taken down, come from it there.
    BoundedInput input;
    // Threads that share each solution's sublayers and frequencies
    // (ResponseWorkspace; 0: up to 4), at most the cores it may run on.
    std::size_t threads = 1;
};

// Effective over largest strain: (M - 1) / 10 for a magnitude M, else 0.65.
double effective_strain_ratio(std::optional<double> magnitude);

// Throws InputError naming `option` when the magnitude gives a ratio that is
// not above 0 and at most 1 (M in (1, 11]).
void check_strain_ratio_magnitude(double magnitude, const std::string& option);

// The results are those of the last solution, with the effective strains it
// gave and the properties it was solved with. Not converging adds a warning
// naming the largest changes of the last iteration.
SiteResults run_equivalent_linear(const Profile& profile, const std::vector<Sublayer>& sublayers,
                                  const Motion& motion, MotionType type, const EquivalentLinearOptions& options);

}  // namespace dampmatch_site
