#include "site_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "analysis/output_depths.hpp"
#include "common/number_text.hpp"
#include "motion/motion_reading.hpp"
#include "profile/library_names.hpp"
#include "reading/input_error.hpp"
#include "rvt/rvt_input.hpp"

namespace dampmatch_cli {
namespace {

double profile_depth_m(const dampmatch_site::Profile& profile) {
    double depth_m = 0;
    for (const dampmatch_site::ProfileLayer& layer : profile.layers) depth_m += layer.thickness_m;
    return depth_m;
}

}  // namespace

bool runs_equivalent_linear(const std::string& method) {
    return method == "equivalent-linear" || method == "frequency-dependent" || method == "all";
}

dampmatch_site::Motion load_motion(const MotionOptions& options, const std::string& method) {
    dampmatch_site::Motion motion;
    if (options.file.empty()) {
        if (options.dt_s) throw dampmatch_site::InputError("--dt: only for a one-column --motion file");
        if (!options.units.empty()) throw dampmatch_site::InputError("--motion-units: only for a --motion file");
        const dampmatch_site::PointSource& source = options.source;
        if (!(source.magnitude >= 3 && source.magnitude <= 9)) {
            throw dampmatch_site::InputError("--magnitude: " + dampmatch_site::number_text(source.magnitude) + " is outside 3 to 9");
        }
        if (!(source.distance_km > 0) || !std::isfinite(source.distance_km)) {
            throw dampmatch_site::InputError("--distance: " + dampmatch_site::number_text(source.distance_km) + " is not a positive distance in km");
        }
        motion = dampmatch_site::synthetic_motion(source);
    } else {
        if (options.source_given || (options.magnitude_given && !runs_equivalent_linear(method))) {
            throw dampmatch_site::InputError(
                "--seed, --magnitude and --distance describe the built-in motion, not " + options.file +
                " (--magnitude also sets the equivalent-linear strain ratio, with --method equivalent-linear, "
                "frequency-dependent or all)");
        }
        if (options.dt_s && (!(*options.dt_s > 0) || !std::isfinite(*options.dt_s))) {
            throw dampmatch_site::InputError("--dt: " + dampmatch_site::number_text(*options.dt_s) + " is not a positive time step in s");
        }
        dampmatch_site::MotionFileOptions reading;
        reading.dt_s = options.dt_s;
        if (!options.units.empty()) reading.units = dampmatch_site::unit_named(options.units);
        motion = dampmatch_site::read_motion_file(options.file, reading);
    }
    if (options.scale_pga_g) {
        const double pga = *options.scale_pga_g;
        if (!(pga > 0) || !std::isfinite(pga)) {
            throw dampmatch_site::InputError("--scale-pga: " + dampmatch_site::number_text(pga) + " is not a positive acceleration in g");
        }
        if (!(dampmatch_site::peak_abs(motion.accel_g) > 0)) {
            throw dampmatch_site::InputError(motion.name + ": --scale-pga needs a motion that is not zero throughout");
        }
        dampmatch_site::scale_to_pga(motion, pga);
    }
    return motion;
}

void check_loops_at(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    if (!options.loops_at_m) return;
    const double depth_m = *options.loops_at_m;
    if (options.method == "linear" || options.method == "equivalent-linear" || options.method == "frequency-dependent") {
        throw dampmatch_site::InputError("--loops-at: the stress-strain path is the nonlinear method's (--method " +
                                         options.method + ")");
    }
    if (!(depth_m >= 0 && depth_m <= profile_depth_m(profile))) {
        throw dampmatch_site::InputError("--loops-at: " + dampmatch_site::number_text(depth_m) + " m is not a depth in the profile (0 to " +
                                         dampmatch_site::number_text(profile_depth_m(profile), 6) + " m)");
    }
}

std::vector<double> run_depths(const SiteCommandOptions& options, const dampmatch_site::Profile& profile) {
    std::vector<double> depths = options.output_depths_m.empty() ? profile.output_depths_m : options.output_depths_m;
    if (options.loops_at_m && std::find(depths.begin(), depths.end(), *options.loops_at_m) == depths.end()) {
        depths.push_back(*options.loops_at_m);
    }
    return depths;
}

dampmatch_site::RunRecord run_record(const SiteCommandOptions& options, const dampmatch_site::Profile& profile,
                                     const std::string& library) {
    dampmatch_site::RunRecord record;
    record.program_version = dampmatch_site::program_version();
    auto& given = record.options;
    given.push_back({"profile", options.profile.empty() ? "built-in example" : dampmatch_site::full_path(options.profile)});
    const MotionOptions& motion = options.motion;
    if (!options.rvt.empty()) {
        given.push_back({"rvt", options.rvt});
    } else if (profile.rvt) {
        // the profile's [rvt] alone: in the profile, whose file is listed
    } else if (motion.file.empty()) {
        given.push_back({"motion", std::string("built-in")});
        given.push_back({"seed", motion.source.seed});
        given.push_back({"magnitude", motion.source.magnitude});
        given.push_back({"distance", motion.source.distance_km});
    } else {
        given.push_back({"motion", dampmatch_site::full_path(motion.file)});
        if (motion.dt_s) given.push_back({"dt", *motion.dt_s});
        if (!motion.units.empty()) given.push_back({"motion_units", motion.units});
        if (motion.magnitude_given) given.push_back({"magnitude", motion.source.magnitude});
    }
    if (motion.scale_pga_g) given.push_back({"scale_pga", *motion.scale_pga_g});
    given.push_back({"motion_type", options.motion_type});
    if (options.motion_depth_m) given.push_back({"motion_depth", *options.motion_depth_m});
    if (options.max_amplification) given.push_back({"max_amplification", *options.max_amplification});
    if (!options.base_motion.empty()) given.push_back({"base_motion", options.base_motion});
    const bool rvt = !options.rvt.empty() || profile.rvt;
    given.push_back({"method", !rvt || options.method_given ? options.method : std::string("equivalent-linear")});
    const dampmatch_site::EquivalentLinearSettings& equivalent = options.equivalent_linear;
    if (equivalent.strain_ratio) given.push_back({"strain_ratio", *equivalent.strain_ratio});
    if (equivalent.tolerance_percent) given.push_back({"eql_tolerance", *equivalent.tolerance_percent});
    if (equivalent.iterations) given.push_back({"eql_iterations", static_cast<std::uint64_t>(*equivalent.iterations)});
    if (options.method == "frequency-dependent" || options.method == "all") {
        given.push_back({"strain_shape", options.strain_shape});
    }
    if (options.complex_modulus) given.push_back({"complex_modulus", *options.complex_modulus});
    if (options.loops_at_m) given.push_back({"loops_at", *options.loops_at_m});
    if (!options.compare_with.empty()) {
        given.push_back({"compare_with", dampmatch_site::full_path(options.compare_with)});
        if (options.compare_at_m) given.push_back({"at", *options.compare_at_m});
        if (options.compare_dt_s) given.push_back({"compare_dt", *options.compare_dt_s});
        if (!options.compare_units.empty()) given.push_back({"compare_units", options.compare_units});
    }
    if (!options.output_depths_m.empty()) {
        std::string depths;
        for (double depth_m : options.output_depths_m) depths += (depths.empty() ? "" : ",") + dampmatch_site::number_text(depth_m);
        given.push_back({"output_depths", depths});
    }
    if (!library.empty()) given.push_back({"library", dampmatch_site::full_path(library)});
    if (!options.compare_libraries.empty()) {
        std::string libraries;
        for (const std::string& name : options.compare_libraries) {
            // Names as given, paths in full, as `library` records its own.
            libraries += (libraries.empty() ? "" : ",") +
                         (dampmatch_site::is_library_name(name) ? name : dampmatch_site::full_path(name));
        }
        given.push_back({"compare_libraries", libraries});
    }
    given.push_back({"out", dampmatch_site::full_path(options.out)});
    given.push_back({"plot", options.plot});
    given.push_back({"report", options.report});
    given.push_back({"psa_axis", options.psa_axis});
    if (options.study.realizations) given.push_back({"realizations", static_cast<std::uint64_t>(*options.study.realizations)});
    if (options.study.seed) given.push_back({"variation_seed", *options.study.seed});
    if (options.study.strict) given.push_back({"strict", true});
    if (options.accept_implausible) given.push_back({"accept_implausible", true});

    record.files = dampmatch_site::profile_files(profile);
    if (rvt) {
        const dampmatch_site::RvtInput input =
            dampmatch_site::run_rvt_input(profile, dampmatch_site::rvt_items(options.rvt, "--rvt"), "--rvt");
        if (!input.fas_file.empty()) record.files.push_back(dampmatch_site::input_file("Fourier amplitude", input.fas_file));
        if (!input.psa_file.empty()) record.files.push_back(dampmatch_site::input_file("target spectrum", input.psa_file));
    }
    if (!motion.file.empty()) record.files.push_back(dampmatch_site::input_file("motion", motion.file));
    if (!options.compare_with.empty()) {
        record.files.push_back(dampmatch_site::input_file("recorded motion", options.compare_with));
    }
    if (!library.empty()) record.files.push_back(dampmatch_site::input_file("model library", library));
    return record;
}

std::shared_ptr<const dampmatch_site::Motion> read_compared_record(const SiteCommandOptions& options,
                                                                   const dampmatch_site::Profile& profile) {
    if (options.compare_with.empty()) {
        if (options.compare_at_m) throw dampmatch_site::InputError("--at: the depth of a record; give it --compare-with FILE");
        if (options.compare_dt_s || !options.compare_units.empty()) {
            throw dampmatch_site::InputError("--compare-dt and --compare-units describe a --compare-with file");
        }
        return nullptr;
    }
    if (!options.compare_at_m) {
        throw dampmatch_site::InputError("--compare-with " + options.compare_with +
                                         ": give --at DEPTH, the depth (m) it was recorded at (0 at the surface)");
    }
    dampmatch_site::check_output_depths({*options.compare_at_m}, profile, "--at");
    if (options.compare_dt_s && (!(*options.compare_dt_s > 0) || !std::isfinite(*options.compare_dt_s))) {
        throw dampmatch_site::InputError("--compare-dt: " + dampmatch_site::number_text(*options.compare_dt_s) +
                                         " is not a positive time step in s");
    }
    dampmatch_site::MotionFileOptions reading;
    reading.dt_s = options.compare_dt_s;
    reading.dt_option = "--compare-dt";
    reading.units_option = "--compare-units";
    if (!options.compare_units.empty()) reading.units = dampmatch_site::unit_named(options.compare_units);
    return std::make_shared<const dampmatch_site::Motion>(dampmatch_site::read_motion_file(options.compare_with, reading));
}

std::vector<std::string> named_inputs(const SiteCommandOptions& options) {
    std::vector<std::string> paths{options.profile, options.motion.file, options.library, options.compare_with};
    for (const std::string& library : options.compare_libraries) {
        if (!dampmatch_site::is_library_name(library)) paths.push_back(library);
    }
    if (!options.rvt.empty()) {
        try {
            const dampmatch_site::RvtInput input = dampmatch_site::parse_rvt_input(options.rvt, "--rvt");
            paths.push_back(input.fas_file);
            paths.push_back(input.psa_file);
        } catch (const dampmatch_site::InputError&) {
            // said where --rvt is read, in its turn among the checks
        }
    }
    return paths;
}

std::vector<std::string> run_inputs(const SiteCommandOptions& options, const dampmatch_site::Profile& profile,
                                    const std::string& library) {
    std::vector<std::string> paths = named_inputs(options);
    for (const dampmatch_site::ProfileLayer& layer : profile.layers) paths.push_back(layer.curves.file_path);
    for (const dampmatch_site::ProfileRvtKey& key : profile.rvt.value_or(std::vector<dampmatch_site::ProfileRvtKey>{}))
        if (key.key == "fas" || key.key == "psa") paths.push_back(key.value);
    paths.push_back(library);
    return paths;
}

}  // namespace dampmatch_cli
