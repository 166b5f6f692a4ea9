"""One case of a batch, run on a Dask worker: the analysis in a thread of its
own under a time limit, on the input files the client sent (the worker needs
no copy of them, only the installed package), its files, warnings and
summary row sent back to the client, which alone writes them."""
import contextlib
import os
import tempfile
import threading
import time
import warnings
from pathlib import Path

from .batch_cases import BUILTIN_PROFILE

# Long enough for a long motion through a finely divided profile (minutes),
# short enough that a hung case does not hold a worker for a working day.
DEFAULT_CASE_TIMEOUT_S = 3600.0


def run_case(case, key=None, timeout_s=DEFAULT_CASE_TIMEOUT_S, files=None, working_directory=None):
    """Runs one analysis for at most ``timeout_s`` seconds; returns its
    summary row, its files (name to bytes, empty unless it succeeded), its
    warnings and the address of the worker it ran on. Never raises for a
    failed analysis, so that the batch goes on.

    ``files``: the case's input files (path to bytes, relative paths
    relative to ``working_directory``), read from there and never from this
    machine's disk, which need not hold them; a path without bytes cannot be
    opened. None: the files are read where the case names them."""
    started = time.perf_counter()
    row = _case_row(case, key)
    outcome = {}

    def analyse():
        try:
            outcome["result"] = _analyse(case, files, working_directory)
        except BaseException as error:  # recorded in the summary; the batch goes on
            outcome["error"] = error

    # The analysis in a thread of its own, so that a case that hangs (in C++,
    # which releases the GIL) still ends in a row; its worker is then
    # restarted by the client.
    thread = threading.Thread(target=analyse, name=f"dampmatch case {case.id}", daemon=True)
    thread.start()
    thread.join(timeout_s)
    row["run_time_s"] = repr(time.perf_counter() - started)
    if thread.is_alive():
        row.update(status="timed out", error=f"still running after {timeout_s:g} s (--case-timeout)")
        return row, {}, [], _worker_address()
    if "error" in outcome:
        row.update(status="failed", error=_one_line(outcome["error"]))
        return row, {}, [], _worker_address()
    summary, files, case_warnings = outcome["result"]
    for key_name in ("input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m"):
        row[key_name] = repr(summary[key_name]) if key_name in summary else ""
    row.update(status="ok", error="")
    return row, files, case_warnings, _worker_address()


def _analyse(case, files=None, working_directory=None):
    from . import site
    from ._dampmatch import given_files

    given = contextlib.nullcontext() if files is None else given_files(files, working_directory or os.getcwd())
    # Warnings go back with the row, for the client to print once; here they
    # would land on the worker's stderr with a source line.
    with given, warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        if case.motion.rvt is not None:
            result = site.run(case.profile, rvt=case.motion.rvt, method=case.method, motion_type=case.motion_type,
                              complex_modulus=case.complex_modulus, motion_depth=case.motion_depth,
                              max_amplification=case.max_amplification, accept_implausible=case.accept_implausible)
        else:
            record = case.record
            compared = {} if record is None else {"compare_with": record.file, "at": record.at,
                                                  "compare_dt": record.dt, "compare_units": record.units}
            result = site.run(case.profile, case.motion.file, dt=case.motion.dt, motion_units=case.motion.units,
                              method=case.method, scale_pga=case.scale, motion_type=case.motion_type,
                              library=case.library if case.method == "nonlinear" else None,
                              realization=case.realization, variation_seed=case.variation_seed,
                              complex_modulus=case.complex_modulus, motion_depth=case.motion_depth,
                              max_amplification=case.max_amplification, base_motion=case.base_motion,
                              accept_implausible=case.accept_implausible,
                              compare_libraries=None if case.compare_libraries is None else list(case.compare_libraries),
                              **case.motion.source(), **compared)
    texts = list(dict.fromkeys([str(warning.message) for warning in caught] + list(result.warnings)))
    # The files save() writes, with the folders of the set (depths/ holds
    # the histories at the output depths, a compared record's among them),
    # made in memory where the result can (the client alone writes them to
    # disk), else written to a scratch directory and read back.
    if hasattr(result, "files"):
        files = dict(sorted(result.files().items()))
    else:
        with tempfile.TemporaryDirectory(prefix="dampmatch-case-") as scratch:
            result.save(scratch)
            files = {entry.relative_to(scratch).as_posix(): entry.read_bytes()
                     for entry in sorted(Path(scratch).rglob("*")) if entry.is_file()}
    return _row_figures(result), files, texts


def _row_figures(result):
    """What a case's summary row takes from its results: a comparison of
    libraries gives its input's peak, the rest being each library's own
    (in its folder's summary.json)."""
    if hasattr(result, "summary"):
        return result.summary
    return {"input_pga_g": result[list(result)[0]].summary["input_pga_g"]}


def _worker_address():
    try:
        import distributed

        return distributed.get_worker().address
    except (ImportError, ValueError):
        return None


def _case_row(case, key):
    return {"case_id": case.id, "profile": case.profile or BUILTIN_PROFILE, "motion": case.motion.name(),
            "scale": "" if case.scale is None else repr(case.scale), "method": case.method,
            "motion_type": case.motion_type, "key": key or ""}


def _one_line(error):
    text = " ".join(str(error).split())
    return f"{type(error).__name__}: {text}" if not isinstance(error, (ValueError, RuntimeError)) else text
