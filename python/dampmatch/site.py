"""One-dimensional site-response analyses, as ``dampmatch site`` runs them.

>>> result = dampmatch.site.run("clay.toml", "rsn1.AT2", scale_pga=0.2)
>>> result.surface_accel_g, result.period_s, result.surface_psa_g, result.profile["max_strain_percent"]
>>> result.save("clay-results")

The analysis is the command's, in the same C++ code, the model reached
through its library's entry points; ``Result.save`` writes the command's
files through the command's writers.
"""
import os

from ._dampmatch import Comparison, Result, RvtResult, profile_has_rvt as _profile_has_rvt
from ._dampmatch import run_rvt_site as _run_rvt_site, run_site as _run_site
from .batch_cases import SEED_MAX, is_seed

__all__ = ["Comparison", "Result", "RvtResult", "run"]


def run(profile=None, motion=None, dt=None, method=None, *, scale_pga=None, motion_type="outcrop",
        library=None, seed=None, magnitude=None, distance=None, loops_at=None, motion_units=None, strain_ratio=None,
        eql_tolerance=None, eql_iterations=None, rvt=None, output_depths=None, realization=None,
        variation_seed=None, strain_shape="smoothed", complex_modulus=None, compare_with=None, at=None,
        compare_dt=None, compare_units=None, accept_implausible=False, motion_depth=None, max_amplification=None,
        base_motion=None, compare_libraries=None):
    """Runs one analysis and returns its :class:`Result`, or with
    method="all" the :class:`Comparison` of every method, with
    ``compare_libraries`` the :class:`Comparison` of every library.

    method
        "nonlinear" (in the time domain, through the model library),
        "linear", "equivalent-linear" or "frequency-dependent" (in the
        frequency domain, from the curve sets; these load no model library),
        or "all": every one of them, as
        ``dampmatch site --method all`` runs and compares them
        (``comparison["linear"]``, ``comparison.spectra``, ``.save(dir)``).
    profile
        A profile file (TOML), a dict with the structure of one (relative
        curve-file paths are then relative to the current directory; errors
        name its keys, ``layer[2].vs``), or None for the built-in example
        profile.
    motion
        A motion file (PEER .AT2, two columns time and acceleration, or one
        column with ``dt``), an array of accelerations in g with ``dt`` in s,
        or None for the built-in point-source motion (``seed``,
        ``magnitude``, ``distance`` in km choose it). With
        "equivalent-linear", ``magnitude`` also sets the effective strain
        ratio, whatever the motion.
    motion_units
        "g", "m/s2" or "cm/s2": the units of an array's or a column file's
        accelerations (default: what the file's header says, else g). A
        PEER file's header states its own, which must agree. A peak above
        3 g is refused without units given, and warned about with them.
    scale_pga
        Scales the motion to this peak acceleration (g).
    motion_type
        "outcrop" (a rock-outcrop motion over an elastic half-space) or
        "within" (the motion at a rigid base).
    library
        The model library: "mkz" or "gqh" for the Masing models installed
        beside the main one, "default" for the main one, or the path of
        another with the same five entry points (default: the profile's
        ``library``, else the main one). Through mkz or gqh each layer's
        ``model_fit`` in the summary holds what the library fitted, and a
        layer whose curves the fit cannot follow (by the criterion of
        ``dampmatch check --library``) is warned about in ``warnings``.
    compare_libraries
        A list of two libraries or more (names as for ``library``, or
        paths): the nonlinear method once through each, as
        ``dampmatch site --compare-libraries`` runs them
        (``comparison["mkz"]``, ``comparison.libraries``,
        ``comparison.spectra``, ``.save(dir)``, each library's run in a
        folder named after it). Not with ``library``, another method or
        ``realization``. The runs are held together: the memory check
        counts them all.
    loops_at
        Keep the stress-strain path of the sublayer at this depth (m); it
        joins ``output_depths``.
    output_depths
        Depths (m, 0 to the base) to give results at, over the profile's
        ``[output] depths``: histories of acceleration, velocity, relative
        displacement, strain and stress, 5 %-damped spectra and the
        stress-strain path (``result.depths``, and ``depths/`` of
        ``save()``).
    strain_ratio, eql_tolerance, eql_iterations
        The equivalent-linear iteration, as ``--strain-ratio``,
        ``--eql-tolerance`` and ``--eql-iterations`` set it: effective over
        largest strain, how far (percent) the strains may lie from the fixed
        point and G and damping may still change, and at most how many
        iterations; over the profile's ``[equivalent_linear]`` table.
    strain_shape
        The frequency-dependent method's shape of each sublayer's strain
        spectrum, as ``--strain-shape`` sets it: "smoothed" (the default) or
        "fitted".
    complex_modulus
        How the frequency-domain methods (and rvt) form the complex modulus
        G* from G and the damping ratio ξ, as ``--complex-modulus`` sets it,
        over the profile's ``[damping] complex_modulus``: "seed"
        G(1 + 2iξ) (the default), "kramer" G(1 − ξ² + 2iξ), "udaka"
        G(1 − 2ξ² + 2iξ√(1 − ξ²)) or "dormieux" G(√(1 − 4ξ²) + 2iξ).
    realization, variation_seed
        Run realization ``realization`` (0, 1, ...) of the profile's
        randomized study (its ``[variation]`` table, else the velocity by
        the class of its Vs30 and the curves varied), with the study's seed
        or ``variation_seed``: the same realization, bit for bit, as
        ``dampmatch site --realizations`` draws, run as the study runs it
        (without the profile's ``[output] depths``; ``output_depths`` still
        gives depths).

    compare_with, at, compare_dt, compare_units
        A recorded motion to compare the run's motion at depth ``at`` (m, 0
        at the surface) with, as ``--compare-with FILE --at DEPTH`` takes
        it: a vertical array's sensor, or the surface, in any form a motion
        file takes (``compare_dt`` for one column, ``compare_units`` for
        other units than its header states, or than g). A record of another
        step is resampled to the motion's; the two are compared over the
        time they share. ``result.record_comparison`` holds the residuals
        ln(recorded / computed) of the 5 %-damped PSA and of the smoothed
        Fourier amplitude and Anderson's (2004) goodness-of-fit scores, 0 to
        10; ``save()`` writes them as the command does (``record_*.csv``,
        ``summary.json``, ``record.png`` and the report's section).

    motion_depth, max_amplification, base_motion
        The depth (m, 0 the surface) the motion is given at, as
        ``--motion-depth`` takes it (default: the column's base): with
        ``motion_type`` "within" the motion there, with "outcrop" twice the
        up-going wave there; the linear, equivalent-linear and
        frequency-dependent methods (and rvt, its spectrum) take it down
        below that depth, its amplification there at most
        ``max_amplification`` (default 10). The nonlinear method ends its
        column at a within motion's depth, on a rigid base there, and runs
        from the base with an outcrop one that the equivalent-linear method
        took there (``result.summary["inputs"]["nonlinear_column_base"]``
        says which). ``base_motion`` "within" or "outcrop" adds the motion
        at the column's base (``base_motion.csv`` in ``save()`` and
        ``files()``): with ``motion_depth=0`` the deconvolution of a surface
        record. See docs/motion-depth.md.

    rvt
        Random vibration theory instead of a motion, as ``--rvt`` takes it:
        a string ``"magnitude=6.5,distance=20"``, ``"fas=FILE,duration=S"``
        or ``"psa=FILE,duration=S"`` (and ``peak_factor=``, ``duration_model=``,
        ``region=``, ``site_duration=`` and the point source's ``stress_drop=``,
        ``kappa=``, ``q0=``, ``eta=``, ``hinge=``, ``crustal_amplification=``), or a
        dict of the same keys, whose values are taken whole (a file name
        may hold a comma there, not in the string). Runs method "linear" or "equivalent-linear"
        (the default with rvt) and returns an :class:`RvtResult`; a motion
        and its options are refused beside it. A profile with an ``[rvt]``
        table runs so without rvt, the keys given here going over its
        own key by key.

    accept_implausible
        Run a thickness, unit weight or Vs 100 times or more beyond what
        soils and rocks have (a value in km/s for m/s, kg/m3 for kN/m3) as
        given, warned about, as ``--accept-implausible`` does; without it
        such a value raises ValueError naming the unit it was likely given
        in.

    Bad input raises ValueError with the message the command prints; an
    analysis that cannot go on (a step that does not converge, a stress that
    is not finite) raises RuntimeError naming the time, the sublayer and its
    depth. Ctrl-C stops the analysis within a step and raises
    KeyboardInterrupt("interrupted: nothing is written"); in ``save`` it keeps
    the previous set ("interrupted: the previous results in DIR are kept").
    """
    for name, value in (("seed", seed), ("variation_seed", variation_seed)):
        if value is not None and not is_seed(value):
            raise ValueError(f"{name}: {value!r} is not a whole number from 0 to {SEED_MAX}")
    by = "rvt"
    if rvt is None and _has_rvt(profile, accept_implausible):
        rvt, by = {}, "the profile's [rvt]"  # its keys alone
    if rvt is not None:
        beside = {"motion": motion, "dt": dt, "scale_pga": scale_pga, "library": library, "seed": seed,
                  "magnitude": magnitude, "distance": distance, "loops_at": loops_at, "motion_units": motion_units,
                  "output_depths": output_depths, "compare_libraries": compare_libraries}
        for name, value in beside.items():
            if value is not None:
                raise ValueError(f"{name}: {by} replaces the motion and its options (give magnitude and distance "
                                 "inside rvt)")
        if base_motion is not None:
            raise ValueError(f"base_motion: {by} gives a spectrum, not a motion's history to write at the base")
        if any(value is not None for value in (compare_with, at, compare_dt, compare_units)):
            raise ValueError("compare_with: rvt gives peaks, not a history to compare with a record")
        if realization is not None or variation_seed is not None:
            raise ValueError("realization: a randomized study runs time series; not with rvt")
        # A dict's values go over whole, so that a comma in one is part of it
        # (a file's name) and never the start of another key.
        rvt = [(str(key), _rvt_value(key, value)) for key, value in rvt.items()] if isinstance(rvt, dict) else str(rvt)
        return _run_rvt_site(profile, rvt, method or "equivalent-linear", motion_type, strain_ratio,
                             eql_tolerance, eql_iterations, complex_modulus,
                             accept_implausible=bool(accept_implausible),
                             motion_depth=None if motion_depth is None else float(motion_depth),
                             max_amplification=None if max_amplification is None else float(max_amplification))
    method = method or "nonlinear"
    if compare_libraries is not None:
        if isinstance(compare_libraries, (str, bytes, os.PathLike)) or not hasattr(compare_libraries, "__iter__"):
            raise ValueError(f"compare_libraries: {compare_libraries!r} is not a list of libraries, e.g. "
                             "['default', 'mkz', 'gqh']")
        compare_libraries = [_library_text(value) for value in compare_libraries]
    return _run_site(profile, motion, dt, method, scale_pga, motion_type, library, seed, magnitude, distance,
                     loops_at, motion_units, strain_ratio, eql_tolerance, eql_iterations,
                     None if output_depths is None else [float(depth) for depth in output_depths], realization,
                     variation_seed, strain_shape, complex_modulus, compare_with, None if at is None else float(at),
                     None if compare_dt is None else float(compare_dt), compare_units,
                     accept_implausible=bool(accept_implausible),
                     motion_depth=None if motion_depth is None else float(motion_depth),
                     max_amplification=None if max_amplification is None else float(max_amplification),
                     base_motion=base_motion, compare_libraries=compare_libraries)


def _library_text(value):
    """A library of compare_libraries: a name or a path."""
    if not isinstance(value, (str, os.PathLike)):
        raise ValueError(f"compare_libraries: {value!r} is not a library's name or path")
    return os.fspath(value)


def _has_rvt(profile, accept_implausible):
    """Whether the profile's [rvt] table makes its runs RVT runs; a dict's
    keys say so, a file is read."""
    if profile is None:
        return False
    if isinstance(profile, dict):
        return "rvt" in profile
    return _profile_has_rvt(profile, accept_implausible=bool(accept_implausible))


def _rvt_value(key, value):
    """A value of the rvt dict as the text its key reads: a number, a text or
    a path, nothing else (a bool would read as a number)."""
    if isinstance(value, bool) or not isinstance(value, (str, int, float, os.PathLike)):
        raise ValueError(f"rvt: {key}={value!r} is not a number, a text or a path")
    return os.fspath(value) if isinstance(value, os.PathLike) else str(value)
