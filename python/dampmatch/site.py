"""One-dimensional site-response analyses, as ``dampmatch site`` runs them.

>>> result = dampmatch.site.run("clay.toml", "rsn1.AT2", scale_pga=0.2)
>>> result.surface_accel_g, result.period_s, result.surface_psa_g, result.profile["max_strain_percent"]
>>> result.save("clay-results")

The analysis is the command's, in the same C++ code, the model reached
through its library's entry points; ``Result.save`` writes the command's
files through the command's writers.
"""
from ._dampmatch import Comparison, Result, run_site as _run_site

__all__ = ["Comparison", "Result", "run"]


def run(profile=None, motion=None, dt=None, method="nonlinear", *, scale_pga=None, motion_type="outcrop",
        library=None, seed=None, magnitude=None, distance=None, loops_at=None, motion_units=None, strain_ratio=None,
        eql_tolerance=None, eql_iterations=None, realization=None, variation_seed=None):
    """Runs one analysis and returns its :class:`Result`, or with
    method="all" the three methods' :class:`Comparison`.

    method
        "nonlinear" (in the time domain, through the model library),
        "linear", "equivalent-linear" or "frequency-dependent" (in the
        frequency domain, from the curve sets; these load no model library),
        or "all": the four, as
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
        Another model library with the same five entry points.
    loops_at
        Keep the stress-strain path of the sublayer at this depth (m).
    strain_ratio, eql_tolerance, eql_iterations
        The equivalent-linear iteration, as ``--strain-ratio``,
        ``--eql-tolerance`` and ``--eql-iterations`` set it: effective over
        largest strain, how far (percent) the strains may lie from the fixed
        point and G and damping may still change, and at most how many
        iterations; over the profile's ``[equivalent_linear]`` table.
    realization, variation_seed
        Run realization ``realization`` (0, 1, ...) of the profile's
        randomized study (its ``[variation]`` table, else the velocity by
        the class of its Vs30 and the curves varied), with the study's seed
        or ``variation_seed``: the same realization, bit for bit, as
        ``dampmatch site --realizations`` draws.

    Bad input raises ValueError with the message the command prints; an
    analysis that cannot go on (a step that does not converge, a stress that
    is not finite) raises RuntimeError naming the time, the sublayer and its
    depth.
    """
    return _run_site(profile, motion, dt, method, scale_pga, motion_type, library, seed, magnitude, distance,
                     loops_at, motion_units, strain_ratio, eql_tolerance, eql_iterations, realization, variation_seed)
