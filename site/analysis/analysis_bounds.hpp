#pragma once
// Limits that keep an analysis to what a computer can hold and step
// through, checked from the profile and motion records before anything is
// sized after them. Each refusal is one line naming the key or the motion
// that causes it and its value.
#include <cstddef>
#include <string>

#include "motion/motion.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

// The amplification is reported from 0.1 Hz up; below twice that a
// max_frequency leaves it nothing to report and no sublayer to resolve.
constexpr double min_max_frequency_hz = 0.2;

// Samples of a motion: every method transforms the input and takes its
// response spectrum (a day of motion at 500 Hz is 4.3e7).
constexpr std::size_t max_motion_samples = std::size_t{1} << 26;

// Time steps of the nonlinear method through the whole motion: a minute of
// motion at 1 kHz sampling and max_frequency 100 Hz takes 6e4.
constexpr double max_nonlinear_steps = 1e8;

// Throws InputError for a motion step outside the motion bounds, more than
// max_motion_samples samples, a
// max_frequency below min_max_frequency_hz, more than max_sublayers
// sublayers, and, for the nonlinear method, more than max_nonlinear_steps
// steps. The frequency-domain methods check their transform's size where
// they size it (column_response).
void check_analysis_bounds(const Profile& profile, const Motion& motion, const std::string& method);

}  // namespace dampmatch_site
