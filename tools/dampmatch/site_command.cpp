#include "site_command.hpp"

#include <memory>
#include <string>

#include "library_location.hpp"
#include "model_options.hpp"
#include "site_options.hpp"
#include "site_run.hpp"
#include "variation/variation_settings.hpp"

namespace dampmatch_cli {

Subcommand add_site_command(CLI::App& app) {
    auto options = std::make_shared<SiteCommandOptions>();
    CLI::App* site = app.add_subcommand(
        "site", "One-dimensional site-response analysis of a soil profile under an input motion: nonlinear through "
                "the model library, or linear and equivalent-linear in the frequency domain");
    site->add_option("PROFILE", options->profile, "Profile file (TOML; default: the built-in example profile)")
        ->type_name("");
    site->add_option("--motion", options->motion.file,
                     "Input motion: PEER .AT2 (in the units its header states), two columns time (s) and "
                     "acceleration, or accelerations alone with --dt, one a row or several a row read in row order "
                     "(default: the built-in stochastic motion)")
        ->type_name("FILE");
    site->add_option("--dt", options->motion.dt_s, "Time step (s) of a motion file of accelerations alone")->type_name("S");
    site->add_option("--motion-units", options->motion.units,
                     "Units of the motion file's accelerations: g, m/s2 or cm/s2 (default: what the file's header "
                     "says, else g; a peak above 3 g then needs them given)")
        ->check(CLI::IsMember({"g", "m/s2", "cm/s2"}))
        ->type_name("UNITS");
    site->add_option("--scale-pga", options->motion.scale_pga_g, "Scale the motion to this peak acceleration (g)")
        ->type_name("G");
    site->add_option("--motion-type", options->motion_type,
                     "outcrop: a rock-outcrop motion over an elastic half-space; within: the motion at a rigid base")
        ->check(CLI::IsMember({"outcrop", "within"}))
        ->capture_default_str();
    site->add_option("--motion-depth", options->motion_depth_m,
                     "Depth (m) the motion is given at, 0 the surface (default: the column's base): a within motion "
                     "is the motion there, an outcrop one twice the up-going wave there; the frequency-domain "
                     "methods (and --rvt, its spectrum) compute the column above and below it; the nonlinear "
                     "method ends its column at a within motion's depth, on a rigid base, and runs from the base "
                     "with an outcrop one the equivalent-linear method took there")
        ->type_name("M");
    site->add_option("--max-amplification", options->max_amplification,
                     "Largest amplification the motion may be given where it is taken down, below --motion-depth "
                     "(default 10); a warning names the frequencies where it acts")
        ->type_name("R");
    site->add_option("--base-motion", options->base_motion,
                     "Write base_motion.csv, the motion at the column's base (within, or outcrop: twice its "
                     "up-going wave), as a motion file: with --motion-depth 0 the deconvolution of a surface record")
        ->check(CLI::IsMember({"outcrop", "within"}))
        ->type_name("TYPE");
    const auto source_given = [options](auto) { options->motion.source_given = true; };
    site->add_option("--seed", options->motion.source.seed, "Seed of the built-in motion")
        ->check(whole_seed())
        ->capture_default_str()
        ->each(source_given);
    site->add_option("--magnitude", options->motion.source.magnitude,
                     "Moment magnitude of the built-in motion (default 6.5); for the equivalent-linear method also "
                     "the effective strain ratio (M - 1) / 10, with a motion file too (without it 0.65)")
        ->type_name("M")
        ->each([options](auto) { options->motion.magnitude_given = true; });
    site->add_option("--distance", options->motion.source.distance_km, "Distance (km) of the built-in motion")
        ->capture_default_str()
        ->each(source_given);
    site->add_option("--method", options->method,
                     "nonlinear: in the time domain through the model library; linear, equivalent-linear and "
                     "frequency-dependent (equivalent-linear with each frequency's G and damping from its own strain): in "
                     "the frequency domain; all: every one of them, each into a directory of --out, and their comparisons")
        ->check(CLI::IsMember({"nonlinear", "linear", "equivalent-linear", "frequency-dependent", "all"}))
        ->capture_default_str()
        ->each([options](auto) { options->method_given = true; });
    site->add_option("--rvt", options->rvt,
                     "Random vibration theory instead of a motion: magnitude=M,distance=KM (the built-in point "
                     "source's Fourier amplitude, duration 1/fc + 0.05 R), fas=FILE,duration=S (frequency in Hz, "
                     "amplitude in g s) or psa=FILE,duration=S (a target 5 %-damped spectrum, period in s and PSA in "
                     "g, turned into a compatible FAS; target_fit.csv says how closely), in other units where the "
                     "table's header names them ('Period (ms),PSA (gal)', 'Frequency (Hz),FAS (cm/s)'); "
                     "peak_factor=vanmarcke (default cartwright-longuet-higgins); duration_model=liu-pezeshk-1999, "
                     "boore-thompson-2012 or boore-thompson-2015 with region=wna or cena (default boore-joyner-1984); "
                     "site_duration=wang-rathje-2018 (the surface's durations longer near the column's modes); the "
                     "point source's stress_drop=BAR, kappa=S, q0=, eta= (Q = q0 f^eta), hinge=KM (1/R to it, then "
                     "1/sqrt(R)) and crustal_amplification=generic-rock or very-hard-rock. Runs --method "
                     "linear or equivalent-linear (the default with --rvt) and writes spectra.csv, fas.csv, "
                     "profile.csv and summary.json. A profile's [rvt] table takes the same keys and makes its runs "
                     "RVT runs; --rvt goes over it key by key")
        ->type_name("KEY=VALUE,...");
    site->add_option("--strain-ratio", options->equivalent_linear.strain_ratio,
                     "Equivalent-linear: effective over largest strain (default: from --magnitude, else 0.65, or "
                     "the profile's [equivalent_linear] strain_ratio)")
        ->type_name("R");
    site->add_option("--eql-tolerance", options->equivalent_linear.tolerance_percent,
                     "Equivalent-linear: how far (percent) the strains may lie from the fixed point, estimated, and "
                     "G and damping may still change (default 1)")
        ->type_name("PERCENT");
    site->add_option("--eql-iterations", options->equivalent_linear.iterations,
                     "Equivalent-linear: at most this many iterations (default 20)")
        ->type_name("N");
    site->add_option("--strain-shape", options->strain_shape,
                     "Frequency-dependent: the shape of each sublayer's strain spectrum, smoothed (Konno-Ohmachi, "
                     "over its peak, never rising again above it) or fitted (Kausel and Assimaki's form, constant "
                     "to the spectrum's mean frequency)")
        ->check(CLI::IsMember({"smoothed", "fitted"}))
        ->capture_default_str();
    site->add_option("--complex-modulus", options->complex_modulus,
                     "Linear, equivalent-linear, frequency-dependent and RVT: how G and damping ratio x form the "
                     "complex modulus G*, over the profile's [damping] complex_modulus: seed G(1 + 2ix) (the "
                     "default), kramer G(1 - x^2 + 2ix), udaka G(1 - 2x^2 + 2ix sqrt(1 - x^2)), dormieux "
                     "G(sqrt(1 - 4x^2) + 2ix)")
        ->check(CLI::IsMember({"seed", "kramer", "udaka", "dormieux"}))
        ->type_name("FORM");
    site->add_option("--output-depths", options->output_depths_m,
                     "Results at these depths (m, 0 to the base): histories of acceleration, velocity, relative "
                     "displacement, strain and stress, 5 %-damped spectra and the stress-strain path, into "
                     "DIR/depths (default: the profile's [output] depths)")
        ->delimiter(',')
        ->type_name("D1,D2,...");
    site->add_option("--loops-at", options->loops_at_m,
                     "The stress-strain path of the sublayer at this depth (m) through the nonlinear run: one of "
                     "--output-depths (DIR/depths/DEPTHm_loops.csv), and loops.png with --plot")
        ->type_name("DEPTH");
    site->add_option("--compare-with", options->compare_with,
                     "A recorded motion to compare the run's motion at --at with (a vertical array's sensor, or the "
                     "surface), in any form --motion reads: residuals ln(recorded / computed) of the 5 %-damped PSA "
                     "and of the smoothed Fourier amplitude, Anderson's (2004) ten goodness-of-fit scores, into "
                     "DIR/record_*.csv, summary.json, record.png with --plot and the report; a record of another step "
                     "is resampled to the motion's, and both are compared over the time they share")
        ->type_name("FILE");
    site->add_option("--at", options->compare_at_m, "The depth (m, 0 at the surface) --compare-with was recorded at")
        ->type_name("DEPTH");
    site->add_option("--compare-dt", options->compare_dt_s, "Time step (s) of a one-column --compare-with file")
        ->type_name("S");
    site->add_option("--compare-units", options->compare_units,
                     "Units of the --compare-with file's accelerations: g, m/s2 or cm/s2 (default: what its header "
                     "says, else g)")
        ->check(CLI::IsMember({"g", "m/s2", "cm/s2"}))
        ->type_name("UNITS");
    site->add_option("--library", options->library,
                     "Model library of the nonlinear method: mkz or gqh for the Masing models installed beside the "
                     "main one (each layer's fit then in summary.json), default for the main one, or a path "
                     "(default: the profile's library, else " + default_library_help() + ")")
        ->type_name("PATH");
    site->add_option("--compare-libraries", options->compare_libraries,
                     "Run the nonlinear method once through each of these model libraries (mkz, gqh, default or "
                     "paths), each into a directory of --out named after it, with comparison_spectra.csv, "
                     "comparison_amplification.csv, comparison_transfer.csv and comparison_profile.csv beside them "
                     "and, with --plot, the libraries' loops at each output depth overlaid in DIR/depths")
        ->delimiter(',')
        ->type_name("L1,L2,...");
    site->add_option("--out", options->out,
                     "Directory of the results, replaced whole by this run's set once it is complete (a new, "
                     "empty or result directory)")
        ->type_name("DIR")
        ->capture_default_str();
    site->add_flag("--plot", options->plot,
                   "Also draw surface.png, spectra.png, amplification.png, transfer.png and profile.png into --out "
                   "(and loops.png with --loops-at, depths/DEPTHm_loops.png for each output depth)");
    site->add_option("--psa-axis", options->psa_axis,
                     "The pictures' pseudo-spectral acceleration axis: linear or log (the period axis is "
                     "logarithmic either way)")
        ->check(CLI::IsMember({"linear", "log"}))
        ->capture_default_str();
    site->add_flag("--report", options->report,
                   "Also write report.html into --out: one self-contained page of a summary, the inputs (profile, "
                   "its curves as analysed, motion, options, program version, SHA-256 of the files read), the "
                   "warnings, the scalars and every method's tables and pictures, drawn inline, printable on A4; of "
                   "an --rvt run or a study too; implies --plot (gnuplot needed)");
    site->add_flag("--accept-implausible", options->accept_implausible,
                   "Run a thickness, unit weight or Vs 100 times or more beyond what soils and rocks have as given "
                   "(warned about and kept in summary.json); without it such a value, most likely in another unit "
                   "(km/s for m/s, kg/m3 for kN/m3), is refused");
    site->add_option("--realizations", options->study.realizations,
                     "Run a randomized study of this many realizations of the profile: its [variation] table, or "
                     "else Vs varied by the generic site class of its Vs30 and the curves by their default "
                     "correlation")
        ->type_name("N")
        ->check(CLI::Range(1, dampmatch_site::max_realizations));
    site->add_option("--variation-seed", options->study.seed, "Seed of the study's realizations, 0 to "
                                                              "18446744073709551615 (default: the [variation] "
                                                              "table's, else 0)")
        ->check(whole_seed())
        ->type_name("S");
    site->add_flag("--strict", options->study.strict,
                   "A study fails if any realization's run did not converge (default: such realizations are left "
                   "out of the statistics and named; also the [variation] table's strict = true)");
    site->add_option("--threads", options->study.threads,
                     "Threads of a study (default 0: all local cores), or of one run: its spectra beside each other, "
                     "a nonlinear run's sublayers, about 24 a thread, and a frequency-domain run's sublayers and "
                     "frequencies (default 0: up to 4 of the local cores); the results are the same for any number")
        ->type_name("T")
        ->check(CLI::Range(0, 1024));
    site->footer(
        "Writes surface.csv (time_s, input and surface acceleration in g, surface velocity and displacement), "
        "spectra.csv (5 %-damped PSA at 100 periods from 0.01 to 10 s and the surface/input ratio), "
        "amplification.csv (surface/input Fourier amplitude smoothed with Konno-Ohmachi b = 40, and the theory of "
        "a linear run), transfer.csv (the linear theory, the strain-compatible transfer function of an "
        "equivalent-linear run and the smoothed Fourier ratio), profile.csv (per sublayer: depth, thickness, Vs, largest strain and stress, PGA at its top, "
        "largest displacement relative to the base; effective strain, G/Gmax and damping of an equivalent-linear "
        "or frequency-dependent run; the mean effective stress and reference strain of a curve model's sublayers; "
        "the vertical effective stress, the strength the curves imply at their last point and its ratio to it, "
        "and a strength the layer gives) and summary.json (with PGV, PGD, Arias intensity and D5-95 of the input "
        "and the surface, Vs30, f0 (the first peak of the linear transfer function) and Vs/4H). Prints a table by layer, the PGA amplification and "
        "those scalars. --method all writes each "
        "method's files into DIR/nonlinear, DIR/linear, DIR/equivalent-linear and DIR/frequency-dependent, and "
        "comparison_spectra.csv, "
        "comparison_amplification.csv, comparison_transfer.csv and comparison_profile.csv into DIR.\n"
        "summary.json also records the program's version, the options resolved and every file read with its "
        "SHA-256.\n"
        "The profile (TOML), lengths in m, unit weights in kN/m3, velocities in m/s, damping in percent:\n"
        "  title = \"...\"  water_table = DEPTH  library = \"mkz\" | \"gqh\" | \"default\" | PATH  (all optional)\n"
        "  [[layer]] (top down, one table each): thickness, unit_weight, vs, curves; optional name, k0 (0.5), "
        "strength_kpa, or friction_angle with cohesion_kpa (0): c' + sigma'v tan phi'\n"
        "    curves = \"example\" | { file = \"clay.csv\" } | { values = [45 numbers] } | { model = \"linear\", "
        "damping = D } | { model = \"darendeli\", plasticity_index = PI, ocr, frequency, cycles, mean_stress } | "
        "{ model = \"menq\", uniformity = CU, d50 = MM, cycles, mean_stress } | { model = \"kishida\", "
        "organic_content = OC, vertical_stress } | { model = \"wang-stokoe\", soil_group = \"clean-sand-and-gravel\" | "
        "\"nonplastic-silty-sand\" | \"clayey-soil\", void_ratio, uniformity, d50, fines, water_content, ocr, "
        "plasticity_index, mean_stress }; a darendeli or menq table may add "
        "strength_kpa or friction_angle and cohesion_kpa (and transition_strain, 0.1 %) to correct its curves to that "
        "strength\n"
        "  [bedrock]: vs, unit_weight; optional damping (0)\n"
        "  [discretization] (optional): max_frequency (25 Hz), wavelength_fraction (0.25)\n"
        "  [damping] (optional): rayleigh = { damping = D, frequencies = [F1, F2] }, high_frequency = D (the "
        "nonlinear method's); complex_modulus = \"seed\" | \"kramer\" | \"udaka\" | \"dormieux\" (the "
        "frequency-domain methods')\n"
        "  [equivalent_linear] (optional): strain_ratio, tolerance, iterations\n"
        "  [variation] (optional, a randomized study): realizations, seed (0), velocity = \"usgs-a\" | \"usgs-b\" | "
        "\"usgs-c\" | \"usgs-d\" | \"geomatrix-ab\" | \"geomatrix-cd\" | { site_class, sigma_ln_vs, rho_0, delta, "
        "rho_200, d0, b, truncation (2) }, layering = \"as given\" | \"poisson\" | { c1, c2, c3 }, rock_depth = "
        "[MIN, MAX], curves = true | { correlation (-0.5), truncation (2) }, strict (false). A study writes "
        "realizations.csv, "
        "realization_layers.csv, study.json and per method spectra_, amplification_ and profile_statistics.csv "
        "(median, log standard deviation, 16th and 84th percentiles)\n"
        "Every value is checked before anything is computed (nan and inf are refused); values unlikely in a real "
        "site (bedrock slower than the soil above, unit weights outside 10 to 30 kN/m3, Vs outside 50 to 4000 m/s, "
        "layers thicker than 1 km, k0 outside 0.2 to 3, damping above 15 %, a max_frequency below three times the "
        "site's quarter-wavelength frequency Vs/4H or leaving a coarse column, a motion scaled above 2 g) are warned "
        "about once and kept in summary.json. A thickness, unit weight or Vs 100 times or more beyond those ranges "
        "(a unit weight above any material's, 250 kN/m3) is refused with the unit it was likely given in, unless "
        "--accept-implausible.\n"
        "Exit status: 0 done; 1 the analysis stopped (a step that did not converge, a non-finite stress from the "
        "model, a result holding a non-finite value; nothing is written); 2 a file or option could not be used "
        "(one line naming the file, line, key and value), or standard output could not be written; 3 a fault of "
        "the program itself; 130 interrupted (Ctrl-C), the previous results in --out kept.\n");
    return {site, [options] { return run_site(*options); }};
}

}  // namespace dampmatch_cli
