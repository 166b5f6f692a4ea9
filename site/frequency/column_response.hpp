#pragma once
// The response of a linear visco-elastic column to a motion: the input's
// Fourier transform times the transfer functions, transformed back.
#include <cstddef>
#include <memory>
#include <vector>

#include "common/work_pool.hpp"
#include "frequency/soil_column.hpp"
#include "frequency/transfer_functions.hpp"
#include "motion/motion.hpp"
#include "profile/viscous_damping.hpp"
#include "spectra/fourier.hpp"

namespace dampmatch_site {

// strains_and_spectra: the strains' Fourier amplitudes too.
// everything_strains_kept: everything, for the column whose strains the
// workspace's last response (strains or strains_and_spectra) computed, with
// the same motion, base, damping and properties at every frequency: its
// strains are taken from there rather than computed again.
enum class ResponseDetail { strains, strains_and_spectra, everything, everything_strains_kept };

// Per layer maxima over the motion's duration, and the surface histories.
// With ResponseDetail::strains only max_strain is filled.
struct ColumnResponse {
    std::vector<double> max_strain;  // at mid-depth, a fraction
    std::vector<double> max_stress_kpa;
    std::vector<double> top_pga_g;
    std::vector<double> top_max_displacement_m;  // relative to the column's base
    std::vector<double> surface_accel_g;
    // From rest at the first sample (integrate_from_rest), as the
    // displacements relative to the base are.
    std::vector<double> surface_velocity_m_s;
    std::vector<double> surface_displacement_m;
    double base_pga_g = 0;  // at the top of the half-space
    // With ResponseDetail::strains_and_spectra: each sublayer's strain Fourier
    // amplitude at bins 0, df, 2 df, ...
    std::vector<std::vector<double>> strain_amplitude;
    double df_hz = 0;  // of the transform's bins
    std::size_t fft_length = 0;
    // Where the bound on the amplification below the input's depth acted.
    std::vector<BoundedFrequency> bounded;
};

// Quiet time after the motion, so that the column's free vibration has died
// out before the transform wraps its end round onto its start.
double quiet_time_s(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type);

// Bounds on what the response holds at once: the transform of the motion and
// its quiet time, and the transfer functions to every sublayer at each of its
// frequencies.
constexpr std::size_t max_transform_length = std::size_t{1} << 26;
constexpr double max_transfer_function_bytes = 4.0 * (1 << 30);

// What the responses of columns to one motion share: the transform's plan,
// the motion's spectrum and the buffers of each history, made by the first
// response and kept while the transform's length stays, and the transfer
// functions' arrays, kept while the column's sublayers stay as many.
//
// `threads` share a response's sublayers (their histories) and ranges of
// its frequencies (the transfer functions), each with its own transform's
// plan and buffers: the same numbers as on one thread. The pool is started by
// the first response that has more than one sublayer and kept.
struct ResponseWorkspace {
    FourierTransform transform;
    Spectrum input;                 // the motion's acceleration (g), transformed
    std::vector<double> frequency_hz;        // of its bins
    std::vector<double> displacement_per_g;  // input displacement (m) per g at each bin
    struct HistoryBuffers {
        FourierTransform transform;  // this thread's plan of the same transform
        Spectrum history;            // one history's spectrum
        std::vector<double> samples; // and the history, the transform's length long
    };
    std::vector<HistoryBuffers> buffers;  // one a thread
    TransferFunctions transfer;
    std::vector<double> max_strain;  // of the last response
    std::size_t threads = 1;
    std::shared_ptr<WorkPool> pool;
};

// Throws InputError, naming the motion, the step and the sublayers, for a
// response beyond those bounds.
//
// `viscous` adds a frequency-dependent damping ratio to every layer's own, and
// `at_frequency` sets frequency-dependent properties, as in
// transfer_functions; the layers as given set the quiet time. A workspace
// given is for this one motion. `input` places the motion (InputDepth).
ColumnResponse column_response(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                               const Motion& motion, ResponseDetail detail, const ViscousDamping& viscous = {},
                               const LayersAtFrequency& at_frequency = {}, const InputDepth& input = {});
ColumnResponse column_response(const std::vector<ColumnLayer>& layers, const HalfSpace& base, MotionType type,
                               const Motion& motion, ResponseDetail detail, const ViscousDamping& viscous,
                               ResponseWorkspace& workspace, const LayersAtFrequency& at_frequency = {},
                               const InputDepth& input = {});

}  // namespace dampmatch_site
