#pragma once
// Site response on a random-vibration input: the surface's Fourier amplitude
// is the column's |transfer function| times the input's, and every peak
// (PSA, strain, stress) is an RVT peak of its spectrum. Equivalent-linear:
// each sublayer's G and damping read off its curves at the effective strain,
// a fixed fraction of the strain's RVT peak, iterated to the fixed point as
// the time-series method does.
#include <optional>
#include <string>
#include <vector>

#include "frequency/amplification_bound.hpp"
#include "motion/motion.hpp"
#include "profile/profile.hpp"
#include "rvt/oscillator_duration.hpp"
#include "rvt/peak_factors.hpp"
#include "rvt/rvt_motion.hpp"

namespace dampmatch_site {

struct RvtSiteOptions {
    bool equivalent_linear = false;
    PeakFactorMethod peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
    OscillatorDuration oscillator;  // the oscillators' rms durations
    bool site_duration = false;     // the surface's rms durations longer near the column's modes (Wang and Rathje 2018)
    std::optional<double> strain_ratio;  // effective over peak strain; else from the magnitude
    std::optional<double> magnitude;
    int max_iterations = 20;
    double tolerance_percent = 1.0;  // on the strains' estimated distance from the fixed point, and G and damping
    // Where the spectrum is given (InputDepth): the column's transfer
    // functions are taken relative to the motion there, those below it
    // bounded; empty depth: the base.
    BoundedInput input_place;
};

struct RvtSublayerResult {
    double depth_m = 0;  // of its mid-depth
    double max_strain_percent = 0;
    double effective_strain_percent = 0;  // what its properties were read at (equivalent-linear)
    double max_stress_kpa = 0;
    double g_gmax = 1;
    double damping_percent = 0;
};

struct RvtSiteResults {
    std::string method;  // "linear" or "equivalent-linear"
    PeakFactorMethod peak_factor = PeakFactorMethod::cartwright_longuet_higgins;
    OscillatorDuration oscillator;
    bool site_duration = false;
    SiteModes site_modes;  // the column's, the surface durations added around (with site_duration)
    RvtMotion input;
    std::optional<double> motion_depth_m;  // where the input was given; empty: the base
    std::vector<double> surface_fas_g_s;  // at input.frequency_hz
    std::vector<double> amplification;    // |surface / input| of the column the results are from
    std::vector<double> period_s;
    std::vector<double> input_psa_g, surface_psa_g;
    std::vector<double> surface_peak_factor, surface_rms_duration_s;  // of the surface's oscillators
    double input_pga_g = 0, surface_pga_g = 0;
    std::vector<RvtSublayerResult> sublayers;
    int iterations = 1;
    bool converged = true;
    double strain_ratio = 0;  // equivalent-linear
    double largest_strain_change_percent = 0;
    double estimated_strain_error_percent = 0;  // of the effective strains, from the fixed point
    std::vector<std::string> warnings;
};

// The options from the caller's settings over the profile's [equivalent_linear].
RvtSiteOptions rvt_site_options(const Profile& profile, const EquivalentLinearSettings& given, bool equivalent_linear,
                                std::optional<double> magnitude, PeakFactorMethod peak_factor,
                                const OscillatorDuration& oscillator = {}, bool site_duration = false);

RvtSiteResults run_rvt_site(const Profile& profile, const std::vector<Sublayer>& sublayers, const RvtMotion& input,
                            MotionType type, const RvtSiteOptions& options);

}  // namespace dampmatch_site
