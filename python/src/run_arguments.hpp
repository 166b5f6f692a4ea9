#pragma once
// What dampmatch.site.run and a study built from a batch's realizations were
// given: the profile they read, and the options and files they record, as the
// command records its own.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "analysis/equivalent_linear_settings.hpp"
#include "motion/synthetic_motion.hpp"
#include "profile/plausibility_checks.hpp"
#include "profile/profile.hpp"
#include "tracing/run_record.hpp"

namespace dampmatch_python {

// A profile file, a dict of its structure, or None for the built-in example;
// with `accept_implausible`, values no soil or rock has are run, warned about.
dampmatch_site::Profile load_profile(const pybind11::object& profile, bool accept_implausible = false);

// How Python's keyword accepts such values, as messages name it.
dampmatch_site::ImplausibleValues implausible_values(bool accept);

std::string path_of(const pybind11::object& value);
bool is_path(const pybind11::object& value);

struct GivenArguments {
    const pybind11::object& profile;
    const pybind11::object& motion;
    std::optional<double> dt_s;
    const std::string& method;
    std::optional<double> scale_pga_g;
    const std::string& motion_type;
    std::optional<double> motion_depth_m;
    std::optional<double> max_amplification;
    const std::optional<std::string>& base_motion;
    std::optional<double> loops_at_depth_m;
    const std::optional<std::string>& motion_units;
    std::optional<double> magnitude;
    const dampmatch_site::EquivalentLinearSettings& equivalent_linear;
    const std::vector<double>& output_depths_m;
    std::string strain_shape = "smoothed";  // of the frequency-dependent method
    std::optional<std::string> complex_modulus{};  // over the profile's
    // A record to compare the motion at a depth with: its path, empty without one.
    std::string compare_with{};
    std::optional<double> compare_at_m{};
    std::optional<double> compare_dt_s{};
    std::optional<std::string> compare_units{};
    // compare_libraries: each run's record names them all.
    std::vector<std::string> compare_libraries{};
};

// The options resolved (full paths, the built-in motion's defaults) and the
// files read, in the command's order.
dampmatch_site::RunRecord run_record(const GivenArguments& given, const dampmatch_site::Profile& profile,
                                     const dampmatch_site::PointSource& source, const std::string& library);

}  // namespace dampmatch_python
