#pragma once
// What one analysis produced, filled by the method and read by the writers
// (CSV, JSON, plots, Python arrays). Nothing in here is computed while writing.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comparison/record_comparison.hpp"
#include "motion/motion.hpp"
#include "tracing/run_record.hpp"

namespace dampmatch_site {

// At the motion's samples. The times (sample k at k dt_s) and the input (the
// motion's own samples, as the method was given them) are not copied: a long
// motion's are megabytes each, and every method run on it shares them.
struct SurfaceHistories {
    double dt_s = 0;
    // The motion's accelerations in g; filled by run_site_analysis, empty
    // when a method is run on its own.
    std::shared_ptr<const std::vector<double>> input_accel_g;
    std::vector<double> surface_accel_g;
    std::vector<double> surface_velocity_m_s;
    std::vector<double> surface_displacement_m;
};

// The time of sample k, s.
inline double sample_time_s(const SurfaceHistories& surface, std::size_t k) {
    return static_cast<double>(k) * surface.dt_s;
}

// Every sample's time, s, made when asked (the Python arrays).
inline std::vector<double> sample_times_s(const SurfaceHistories& surface) {
    std::vector<double> times(surface.surface_accel_g.size());
    for (std::size_t k = 0; k < times.size(); ++k) times[k] = sample_time_s(surface, k);
    return times;
}

// 5 %-damped pseudo-spectral acceleration.
struct ResponseSpectra {
    std::vector<double> period_s;
    std::vector<double> input_psa_g;
    std::vector<double> surface_psa_g;
    std::vector<double> ratio;  // surface / input
};

// Surface over input Fourier amplitude, smoothed; theory where the method has it.
struct Amplification {
    std::vector<double> frequency_hz;
    std::vector<double> ratio;
    std::vector<double> theory;           // empty unless the method is linear
    std::vector<double> input_amplitude;  // the input's smoothed Fourier amplitude, g s
};

// |surface / input| of the column: the linear theory (surface over outcrop,
// or over the base, as the motion type says), the strain-compatible column's
// where the method has one, and the smoothed Fourier ratio the run gave, at
// the amplification's frequencies.
struct TransferResult {
    std::vector<double> frequency_hz;
    std::vector<double> linear_theory;      // the smallest-strain column, every method
    std::vector<double> strain_compatible;  // equivalent-linear methods' last iteration; else empty
    std::vector<double> fourier_ratio;      // smoothed surface / input Fourier amplitude
};

struct SublayerResult {
    int layer_index = 0;
    double top_m = 0;
    double depth_m = 0;  // mid-depth
    double thickness_m = 0;
    double vs_m_s = 0;
    double max_strain_percent = 0;
    double max_stress_kpa = 0;
    double pga_g = 0;  // at its top
    double max_displacement_m = 0;
    // Equivalent-linear only: the effective strain and the properties it gave.
    std::optional<double> effective_strain_percent;
    std::optional<double> g_gmax;
    std::optional<double> damping_percent;
    // Curve models: the mean effective stress its curves were made at, and
    // their reference strain there.
    std::optional<double> mean_stress_kpa;
    std::optional<double> reference_strain_percent;
    // What its curves carry at large strain (gmax × strain × G/Gmax at their
    // last point), the vertical effective stress, their ratio, and the
    // strength the layer gives at this depth.
    std::optional<double> vertical_stress_kpa;
    std::optional<double> implied_strength_kpa;
    std::optional<double> implied_strength_ratio;
    std::optional<double> strength_kpa;
    // The mean effective stress in place, σ'v (1 + 2 K0) / 3, the largest
    // shear stress over σ'v, and Vs sqrt(G/Gmax) where the method has G/Gmax.
    std::optional<double> mean_effective_stress_kpa;
    std::optional<double> max_stress_ratio;
    std::optional<double> compatible_vs_m_s;
};

// The top of the half-space under the column.
struct BaseResult {
    double depth_m = 0;
    double vs_m_s = 0;
    double pga_g = 0;
    double unit_weight_kn_m3 = 0;  // as given
    double damping_percent = 0;
};

// What a Masing model library fitted to the curves of a run of a layer's
// sublayers that share them (all of them for a curve file; one each for a
// curve model, whose curves change with the stress): the library does it at
// initialize_layer, the caller's fit (SiteOptions::model_fit) the same again.
struct ModelFit {
    std::string model;  // "MKZ", "GQ/H"
    double top_m = 0;
    double bottom_m = 0;
    std::vector<std::pair<std::string, double>> backbone;   // gamma_r_percent, s, beta; tau_max_ratio, theta1..5
    std::vector<std::pair<std::string, double>> reduction;  // p1, p2, p3
    double small_strain_damping_percent = 0;  // the curves' first; the model dissipates none of it
    // The largest |model - curve| over the 15 rows, and its row (1-based).
    double worst_modulus_misfit = 0;
    int worst_modulus_row = 0;
    double worst_damping_misfit_percent = 0;
    int worst_damping_row = 0;
    // Whether every row from 1e-4 % to 1 % lies within the published scatter
    // of such curves: what `dampmatch check --library` warns by.
    bool follows_modulus = true;
    bool follows_damping = true;
};

// A layer's extremes over its sublayers, for the table a run prints.
struct LayerResult {
    std::string name;
    double top_m = 0;
    double bottom_m = 0;
    double max_strain_percent = 0;
    double max_stress_kpa = 0;
    double pga_g = 0;  // the largest at the tops of its sublayers
    std::optional<double> max_stress_ratio;  // the largest of its sublayers' τ/σ'v
    std::string curves;                     // what its curves are: a file, a model and its parameters, ...
    std::optional<double> mean_stress_kpa;  // curve models: the stress their curves were made at
    // At mid-depth, as for a sublayer.
    std::optional<double> vertical_stress_kpa;
    std::optional<double> implied_strength_kpa;
    std::optional<double> implied_strength_ratio;
    std::optional<double> strength_kpa;
    // The layer as given, and the 45 values of the curves its middle sublayer
    // was analysed with (15 strains %, G/Gmax, damping %): a model layer's made
    // at that sublayer's stress, a varied layer's moved by its deviates.
    double unit_weight_kn_m3 = 0;
    double vs_m_s = 0;
    std::vector<double> curve_values;
    double curves_depth_m = 0;  // mid-depth of that sublayer
    std::vector<ModelFit> model_fits;  // nonlinear through a Masing library; else empty
};

// The stress-strain path of one sublayer through a nonlinear run (--loops-at).
struct StressStrainPath {
    double depth_m = 0;  // mid-depth of the sublayer
    std::vector<double> strain_percent;
    std::vector<double> stress_kpa;
};

// The scalars of one motion: the input's or the surface's.
struct MotionMeasures {
    double pga_g = 0;
    std::optional<double> pgv_m_s;  // where the method has the velocity
    std::optional<double> pgd_m;    // and the displacement
    double arias_intensity_m_s = 0;
    double d5_s = 0;                      // when 5 % of the Arias intensity is reached
    double d95_s = 0;                     // and 95 %
    double significant_duration_s = 0;    // D5-95
};

// What the profile is, whatever the method: Vs30 and the site frequency.
struct SiteMeasures {
    double column_depth_m = 0;          // of the soil over the bedrock
    double vs30_m_s = 0;
    double vs30_bedrock_m = 0;          // of the 30 m, this many are the bedrock's (a shallower profile)
    double average_vs_m_s = 0;          // travel-time average over the column
    double quarter_wavelength_frequency_hz = 0;  // average Vs / 4H
    double fundamental_frequency_hz = 0;         // the linear transfer function's first peak
    double fundamental_amplification = 0;        // its height
};

// What the run gave at one depth asked for (--output-depths): histories at
// the motion's samples (the times of SurfaceHistories), their spectra, and
// the stress-strain path. Strain and stress are those of the sublayer holding
// the depth, at its mid-depth (at the base: of the last sublayer).
struct DepthResult {
    double depth_m = 0;
    double sublayer_depth_m = 0;  // mid-depth of that sublayer
    std::vector<double> accel_g;         // absolute
    std::vector<double> velocity_m_s;    // absolute
    std::vector<double> displacement_m;  // relative to the base
    std::vector<double> strain_percent;
    std::vector<double> stress_kpa;
    // Twice the up-going wave at the depth, where the method separates the
    // waves (the frequency-domain methods); else empty.
    std::vector<double> outcrop_accel_g;
    // 5 %-damped PSA at the spectra's periods: of the motion within the
    // column at the depth, and of its outcrop (twice the up-going wave), where
    // the method separates the waves.
    std::vector<double> within_psa_g;
    std::vector<double> outcrop_psa_g;
    // Nonlinear: every analysis step the model accepted; else the samples.
    StressStrainPath path;
    // The backbone of that sublayer's curves, gmax × γ × G/Gmax at their
    // strains, from the origin: what the loops are drawn beside.
    StressStrainPath backbone;
};

struct RunStatistics {
    int sublayers = 0;
    long steps = 0;
    double dt_s = 0;  // the analysis step
    long newton_iterations = 0;
    double mean_iterations_per_step = 0;
    int max_iterations_per_step = 0;
    long split_steps = 0;
    long reversals = 0;  // nonlinear: accepted steps in which a sublayer's strain turned back, over all sublayers
    int equivalent_linear_iterations = 0;  // 0 for other methods
    double largest_change_percent = 0;     // equivalent-linear: of G or damping in the last iteration
    double largest_strain_change_percent = 0;        // equivalent-linear: of an effective strain, likewise
    double estimated_strain_error_percent = 0;       // equivalent-linear: of the effective strains, from the fixed point
    double equivalent_linear_tolerance_percent = 0;  // equivalent-linear: on the error and the change of G and damping
    double effective_strain_ratio = 0;     // equivalent-linear: effective over largest strain
    bool equivalent_linear_converged = false;
    double run_time_s = 0;
};

// A within motion at a depth makes that depth a rigid base of the nonlinear
// column; an outcrop one is taken to the column's base by a frequency-domain
// method first, and the column runs from there on its half-space.
struct NonlinearBase {
    double depth_m = 0;  // where the nonlinear column ends
    bool rigid = false;
    std::string taken_down_by;  // the method that took an outcrop motion to the base; empty for a within one
    int taken_down_iterations = 0;
    bool taken_down_converged = true;
    std::string note;  // the above in one line, as the terminal and summary.json give it
};

struct SiteResults {
    std::string method;  // "nonlinear", "linear", "equivalent-linear"
    // What a comparison calls the run where its method does not tell it from
    // the others: the library of one of several nonlinear runs. Empty: the
    // method (run_name).
    std::string name;
    // Whether the results are what the method solves for: false only where
    // the equivalent-linear or frequency-dependent iteration did not reach
    // its fixed point (the results are then its best iterate, and a warning
    // says how far it may be).
    bool converged = true;
    std::string profile_source;
    std::string profile_title;
    std::string motion_name;
    double motion_scale = 1;
    MotionType motion_type = MotionType::outcrop;
    std::optional<double> motion_depth_m;  // where the motion was given; empty: the base
    // A nonlinear run's motion given at a depth in the column: where its
    // column ended and how it was driven there.
    std::optional<NonlinearBase> nonlinear_base;
    // The motion at the column's base (within, or the outcrop there), where
    // the run was asked for it: a surface or downhole record taken down, as a
    // motion the other methods read.
    std::optional<MotionType> base_motion_type;
    std::vector<double> base_motion_g;
    std::string library_path;  // empty for methods that do not load it
    SurfaceHistories surface;
    ResponseSpectra spectra;
    Amplification amplification;
    TransferResult transfer;
    std::vector<SublayerResult> sublayers;  // top down
    std::vector<LayerResult> layers;        // top down
    BaseResult base;
    std::optional<double> water_table_m;  // as the profile gives it
    double input_pga_g = 0;
    double surface_pga_g = 0;
    double largest_strain_percent = 0;
    double largest_strain_depth_m = 0;
    MotionMeasures input_motion;
    MotionMeasures surface_motion;
    SiteMeasures site;
    std::optional<StressStrainPath> loops;
    std::vector<DepthResult> depths;  // in the order asked
    // The motion at a depth against a record of it (--compare-with, --at).
    std::optional<RecordComparison> record_comparison;
    RunStatistics statistics;
    std::vector<std::string> warnings;
    RunRecord record;  // the program, its options and the files read
};

// The run's folder and column name in a comparison.
inline const std::string& run_name(const SiteResults& results) {
    return results.name.empty() ? results.method : results.name;
}

// The run of the most sublayers: the rows of the runs side by side (a
// nonlinear column on a rigid base above the profile's base has fewer).
inline const SiteResults& deepest_run(const std::vector<SiteResults>& runs) {
    const SiteResults* deepest = &runs.front();
    for (const SiteResults& run : runs) {
        if (run.sublayers.size() > deepest->sublayers.size()) deepest = &run;
    }
    return *deepest;
}

}  // namespace dampmatch_site
