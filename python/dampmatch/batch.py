"""Batches of site-response analyses on a Dask cluster.

A batch is a list of cases, each one analysis (a profile, a motion, a scale and
a method), read from a CASES.toml file or given in Python. Every case is one
Dask task; the client writes each case's files into ``OUT/<case-id>/`` as the
task finishes and adds its row to ``OUT/summary.csv``. A case that fails is
recorded with its error while the others go on, and a batch run again over
the same ``OUT`` skips the cases already done.

From a shell::

    python3 -m dampmatch.batch CASES.toml --out DIR [--scheduler ADDRESS] [--workers N] [--force]

Without ``--scheduler`` the batch runs on a ``distributed.LocalCluster`` with
one worker process per core (or ``--workers``), listening on this machine's
loopback address only; with it, on the cluster whose scheduler listens there.
Dask's messages can carry code to run, so a scheduler on another machine is
reached over TLS (``tls://``, with ``--tls-ca-file``, ``--tls-cert`` and
``--tls-key``), which checks the scheduler and proves the client to it; plain
``tcp://`` is refused there unless ``--insecure`` says the network is trusted. Workers of a cluster elsewhere need the dampmatch
package installed and the profile and motion files at the same paths; the
results come back to the client, which alone writes ``DIR``.

CASES.toml holds the product of lists, explicit cases, or both::

    profiles = ["clay.toml", "example"]          # "example": the built-in profile
    motions = ["rsn1.AT2", { file = "accel.txt", dt = 0.01 }, "built-in",
               { seed = 2, magnitude = 7.0, distance = 30.0 }]
    scales = [0.05, 0.1, 0.2]                    # peak input acceleration (g); omit to keep the motions' own
    methods = ["nonlinear", "equivalent-linear"]  # or "linear"; default nonlinear
    motion_type = "outcrop"                      # or "within"
    # library = "path/to/libmodel.so"            # for the nonlinear cases

    [[case]]
    id = "clay-deep"                             # optional
    profile = "clay.toml"
    motion = "rsn1.AT2"
    scale = 0.3

Paths are relative to the CASES.toml file.
"""
import argparse
import csv
import dataclasses
import itertools
import math
import os
import re
import sys
import tempfile
import time
import tomllib
from pathlib import Path

_CASES_HELP = """\
CASES.toml: the product of lists, explicit cases, or both; paths relative to it.
  profiles = ["clay.toml", "example"]     # "example": the built-in profile
  motions = ["rsn1.AT2", { file = "accel.txt", dt = 0.01 }, "built-in", { seed = 2 }]
  scales = [0.05, 0.1, 0.2]               # peak input acceleration (g); omit to keep the motions' own
  methods = ["nonlinear", "equivalent-linear"]
  motion_type = "outcrop"                 # or "within"
  library = "libmodel.so"                 # for the nonlinear cases
  [[case]]                                # any number; every key optional
  id = "clay-deep"
  profile = "clay.toml"
  motion = "rsn1.AT2"
  scale = 0.3
  method = "nonlinear"
"""

SUMMARY_COLUMNS = [
    "case_id", "profile", "motion", "scale", "method", "input_pga_g", "surface_pga_g",
    "largest_strain_percent", "largest_strain_depth_m", "run_time_s", "status", "error",
]
BUILTIN_PROFILE = "example"
BUILTIN_MOTION = "built-in"
_SAFE_ID = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")
_CASE_KEYS = {"id", "profile", "motion", "scale", "method", "motion_type", "library"}
_BATCH_KEYS = {"profiles", "motions", "scales", "methods", "motion_type", "library", "case"}
_MOTION_FILE_KEYS = {"file", "dt"}
_MOTION_SOURCE_KEYS = {"seed", "magnitude", "distance"}


@dataclasses.dataclass(frozen=True)
class Motion:
    """A motion file (``dt`` for one column of accelerations), or the built-in
    point-source motion when ``file`` is None."""
    file: str = None
    dt: float = None
    seed: int = None
    magnitude: float = None
    distance: float = None

    def name(self):
        if self.file:
            return self.file
        source = [f"{key}={value}" for key in ("seed", "magnitude", "distance")
                  if (value := getattr(self, key)) is not None]
        return BUILTIN_MOTION + (f" ({', '.join(source)})" if source else "")

    def id_part(self):
        if self.file:
            return Path(self.file).stem
        return "builtin" + "".join(f"-{key[0]}{value}" for key in ("seed", "magnitude", "distance")
                                   if (value := getattr(self, key)) is not None)


@dataclasses.dataclass(frozen=True)
class Case:
    """One analysis of a batch. ``profile`` None is the built-in profile;
    ``scale`` None keeps the motion as it is."""
    id: str
    profile: str = None
    motion: Motion = Motion()
    scale: float = None
    method: str = "nonlinear"
    motion_type: str = "outcrop"
    library: str = None


class CasesError(ValueError):
    """A CASES.toml or a list of cases that cannot be run: one line naming the
    file, the case and the key."""


# Reading cases

def read_cases(path):
    """The cases of a CASES.toml file, in order: the product of profiles,
    motions, scales and methods, then the explicit [[case]] entries."""
    path = Path(path)
    try:
        with open(path, "rb") as file:
            table = tomllib.load(file)
    except OSError as error:
        raise CasesError(f"{path}: cannot be read ({error.strerror})") from None
    except tomllib.TOMLDecodeError as error:
        raise CasesError(f"{path}: {error}") from None
    return cases_from_table(table, source=str(path), directory=path.parent)


def cases_from_table(table, source="cases", directory="."):
    """Cases from a table with the structure of a CASES.toml file."""
    directory = Path(directory)
    where = lambda key: f"{source}: {key}"
    _reject_unknown(table, _BATCH_KEYS, where)
    motion_type = _text(table.get("motion_type", "outcrop"), where("motion_type"))
    library = _path(table["library"], directory, where("library")) if "library" in table else None
    cases = []
    if "profiles" in table or "motions" in table:
        listed = lambda key, default, read: [read(value, where(f"{key}[{i}]")) for i, value in
                                            enumerate(_list(table.get(key, default), where(key)), start=1)]
        profiles = listed("profiles", [BUILTIN_PROFILE], lambda value, at: _profile(value, directory, at))
        motions = listed("motions", [BUILTIN_MOTION], lambda value, at: _motion(value, directory, at))
        scales = listed("scales", [None], _scale)
        methods = listed("methods", ["nonlinear"], _text)
        for profile, motion, scale, method in itertools.product(profiles, motions, scales, methods):
            case = Case(id="", profile=profile, motion=motion, scale=scale, method=method,
                        motion_type=motion_type, library=library)
            cases.append(dataclasses.replace(case, id=default_case_id(case)))
    explicit = table.get("case", [])
    if not isinstance(explicit, list):
        raise CasesError(f"{where('case')} is not an array of tables ([[case]])")
    for i, entry in enumerate(explicit):
        name = f"case[{i + 1}]"
        if not isinstance(entry, dict):
            raise CasesError(f"{where(name)} is not a table")
        at = lambda key: where(f"{name}.{key}")
        _reject_unknown(entry, _CASE_KEYS, at)
        case = Case(
            id="",
            profile=_profile(entry.get("profile", BUILTIN_PROFILE), directory, at("profile")),
            motion=_motion(entry.get("motion", BUILTIN_MOTION), directory, at("motion")),
            scale=_scale(entry.get("scale"), at("scale")),
            method=_text(entry.get("method", "nonlinear"), at("method")),
            motion_type=_text(entry.get("motion_type", motion_type), at("motion_type")),
            library=_path(entry["library"], directory, at("library")) if "library" in entry else library)
        case_id = _text(entry["id"], at("id")) if "id" in entry else default_case_id(case)
        cases.append(dataclasses.replace(case, id=case_id))
    return check_cases(cases, source)


def default_case_id(case):
    """PROFILE_MOTION_SCALE_METHOD, from the file names."""
    profile = Path(case.profile).stem if case.profile else BUILTIN_PROFILE
    scale = "asis" if case.scale is None else f"{case.scale:g}g"
    return re.sub(r"[^A-Za-z0-9._-]", "-", f"{profile}_{case.motion.id_part()}_{scale}_{case.method}")


def check_cases(cases, source="cases"):
    """The cases, when their ids are unique and safe as directory names."""
    seen = set()
    for case in cases:
        if not _SAFE_ID.fullmatch(case.id) or case.id in (".", ".."):
            raise CasesError(f"{source}: case id {case.id!r} is not a plain name "
                             "(letters, digits, '.', '_' and '-', not starting with '.', '_' or '-')")
        if case.id in seen:
            raise CasesError(f"{source}: case id {case.id!r} appears twice; give the cases distinct ids")
        seen.add(case.id)
    return list(cases)


def _reject_unknown(table, known, where):
    for key in table:
        if key not in known:
            raise CasesError(f"{where(key)}: unknown key (known: {', '.join(sorted(known))})")


def _list(value, where):
    if not isinstance(value, list) or not value:
        raise CasesError(f"{where} is not a list of one value or more")
    return value


def _text(value, where):
    if not isinstance(value, str) or not value:
        raise CasesError(f"{where}: {value!r} is not a text")
    return value


def _path(value, directory, where):
    return str((directory / _text(value, where)).resolve())


def _profile(value, directory, where):
    return None if value == BUILTIN_PROFILE else _path(value, directory, where)


def _scale(value, where):
    if value is None:
        return None
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not (value > 0 and math.isfinite(value)):
        raise CasesError(f"{where}: {value!r} is not a positive acceleration in g")
    return float(value)


def _motion(value, directory, where):
    if value == BUILTIN_MOTION:
        return Motion()
    if isinstance(value, str):
        return Motion(file=_path(value, directory, where))
    if not isinstance(value, dict):
        raise CasesError(f"{where}: {value!r} is not a motion file, {BUILTIN_MOTION!r} or a table")
    if "file" in value:
        _reject_unknown(value, _MOTION_FILE_KEYS, lambda key: f"{where}.{key}")
        dt = value.get("dt")
        if dt is not None and (isinstance(dt, bool) or not isinstance(dt, (int, float)) or not dt > 0):
            raise CasesError(f"{where}.dt: {dt!r} is not a positive time step in s")
        return Motion(file=_path(value["file"], directory, f"{where}.file"),
                      dt=None if dt is None else float(dt))
    _reject_unknown(value, _MOTION_SOURCE_KEYS, lambda key: f"{where}.{key}")
    return Motion(seed=value.get("seed"), magnitude=value.get("magnitude"), distance=value.get("distance"))


# One case, on a worker

def run_case(case):
    """Runs one analysis; returns its summary row and its files (name to
    bytes), empty when it failed. Never raises for a failed analysis, so that
    the batch goes on."""
    from . import site

    started = time.perf_counter()
    row = _case_row(case)
    source = {key: value for key in ("seed", "magnitude", "distance")
              if (value := getattr(case.motion, key)) is not None}
    try:
        # The library is the nonlinear method's; the others load none.
        library = case.library if case.method == "nonlinear" else None
        result = site.run(case.profile, case.motion.file, dt=case.motion.dt, method=case.method,
                          scale_pga=case.scale, motion_type=case.motion_type, library=library, **source)
        with tempfile.TemporaryDirectory(prefix="dampmatch-case-") as scratch:
            result.save(scratch)
            files = {entry.name: entry.read_bytes() for entry in sorted(Path(scratch).iterdir()) if entry.is_file()}
    except Exception as error:  # recorded in the summary; the batch goes on
        row.update(status="failed", error=_one_line(error), run_time_s=repr(time.perf_counter() - started))
        return row, {}
    summary = result.summary
    for key in ("input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m"):
        row[key] = repr(summary[key])
    row.update(status="ok", error="", run_time_s=repr(time.perf_counter() - started))
    return row, files


def _case_row(case):
    return {"case_id": case.id, "profile": case.profile or BUILTIN_PROFILE, "motion": case.motion.name(),
            "scale": "" if case.scale is None else repr(case.scale), "method": case.method}


def _one_line(error):
    text = " ".join(str(error).split())
    return f"{type(error).__name__}: {text}" if not isinstance(error, (ValueError, RuntimeError)) else text


# Results on disk

def read_summary(out):
    """Rows of OUT/summary.csv by case id; a later row replaces an earlier one."""
    rows = {}
    try:
        with open(Path(out) / "summary.csv", newline="") as file:
            for row in csv.DictReader(file):
                rows[row["case_id"]] = row
    except FileNotFoundError:
        pass
    return rows


def is_done(out, row):
    return row.get("status") == "ok" and (Path(out) / row["case_id"]).is_dir()


def pending_cases(cases, out, force=False):
    """The cases a batch over ``out`` still has to run."""
    rows = read_summary(out)
    return [case for case in cases if force or not (case.id in rows and is_done(out, rows[case.id]))]


_NUMBER_COLUMNS = ("scale", "input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m",
                   "run_time_s")


def _typed(row):
    """A summary row with its numbers as floats (None where empty)."""
    typed = dict(row)
    for key in _NUMBER_COLUMNS:
        text = typed.get(key, "")
        typed[key] = float(text) if text else None
    return typed


def _write_case_files(out, case_id, files):
    """Into OUT/<case-id>/ as one result set, through the writer of
    ``dampmatch site``: the case directory holds the previous run's files or
    this one's, never a mix."""
    from ._dampmatch import write_result_set

    write_result_set(Path(out) / case_id, files)


def _write_summary(out, rows):
    scratch = Path(out) / ".summary.csv.partial"
    with open(scratch, "w", newline="") as file:
        writer = csv.DictWriter(file, SUMMARY_COLUMNS, extrasaction="ignore")
        writer.writeheader()
        writer.writerows(rows)
    os.replace(scratch, Path(out) / "summary.csv")


class _SummaryLog:
    """OUT/summary.csv while the batch runs: a row appended as each case
    finishes, so that an interrupted batch keeps what it did."""

    def __init__(self, out, earlier_rows):
        _write_summary(out, earlier_rows)
        self.file = open(Path(out) / "summary.csv", "a", newline="")
        self.writer = csv.DictWriter(self.file, SUMMARY_COLUMNS, extrasaction="ignore")

    def add(self, row):
        self.writer.writerow(row)
        self.file.flush()

    def close(self):
        self.file.close()


# The batch

def run(cases, client=None, out="batch-results", force=False, workers=None, progress=False):
    """Runs the cases (a list of Case, or a CASES.toml path) on Dask and
    returns their summary rows in case order (dicts keyed by the columns of
    summary.csv, numbers as floats).

    ``client``: a ``distributed.Client``; without one, a LocalCluster of
    ``workers`` processes (one per core by default) for the length of the
    batch. Cases already done in ``out`` are skipped unless ``force``.
    """
    if isinstance(cases, (str, os.PathLike)):
        cases = read_cases(cases)
    cases = check_cases(cases)
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    pending = pending_cases(cases, out, force)
    rows = read_summary(out)

    if pending:
        if client is None:
            with _local_client(workers) as local:
                _run_pending(local, pending, out, rows, progress)
        else:
            _run_pending(client, pending, out, rows, progress)

    # One row per case, in case order; rows of cases outside this batch stay.
    ordered = [rows[case.id] for case in cases if case.id in rows]
    ids = {case.id for case in cases}
    ordered += [row for case_id, row in rows.items() if case_id not in ids]
    _write_summary(out, ordered)
    return [_typed(rows[case.id]) for case in cases]


def _local_client(workers):
    import logging

    import distributed

    count = workers or len(os.sched_getaffinity(0))
    # Loopback only: nothing outside this machine can reach the workers.
    cluster = distributed.LocalCluster(n_workers=count, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None, silence_logs=logging.ERROR)
    return _ClusterClient(cluster)


class _ClusterClient:
    def __init__(self, cluster):
        import distributed

        self.cluster = cluster
        self.client = distributed.Client(cluster)

    def __enter__(self):
        return self.client

    def __exit__(self, *exc):
        self.client.close()
        self.cluster.close()


def _run_pending(client, pending, out, rows, progress):
    import distributed

    log = _SummaryLog(out, list(rows.values()))
    bar = None
    if progress:
        from tqdm import tqdm

        bar = tqdm(total=len(pending), unit="case", file=sys.stderr)
    try:
        futures = {client.submit(run_case, case, pure=False): case for case in pending}
        for future in distributed.as_completed(futures):
            case = futures.pop(future)
            try:
                row, files = future.result()
            except Exception as error:  # the task itself was lost, e.g. its worker died
                row, files = _lost_row(case, error), {}
            if row["status"] == "ok":
                _write_case_files(out, case.id, files)
            rows[case.id] = row
            log.add(row)
            if bar:
                bar.update()
                if row["status"] != "ok":
                    bar.write(f"{case.id}: {row['error']}")
    finally:
        if bar:
            bar.close()
        log.close()


def _lost_row(case, error):
    row = _case_row(case)
    row.update(status="failed", error=_one_line(error), run_time_s="")
    return row


# The command

class SchedulerError(ValueError):
    pass


def scheduler_security(address, tls_ca_file=None, tls_cert=None, tls_key=None, insecure=False):
    """The ``distributed.security.Security`` to reach ``address`` with, or None
    for plain TCP. Plain TCP is allowed to this machine, or elsewhere only with
    ``insecure``; TLS needs all three files, so that both ends are checked."""
    scheme, _, rest = address.rpartition("://")
    scheme = scheme or "tcp"
    host = rest.rsplit(":", 1)[0].strip("[]") if ":" in rest else rest
    tls_files = {"--tls-ca-file": tls_ca_file, "--tls-cert": tls_cert, "--tls-key": tls_key}
    if scheme == "tls":
        missing = [name for name, value in tls_files.items() if not value]
        if missing:
            raise SchedulerError(f"--scheduler {address}: TLS needs {', '.join(missing)}")
        from distributed.security import Security

        return Security(tls_ca_file=tls_ca_file, tls_client_cert=tls_cert, tls_client_key=tls_key,
                        require_encryption=True)
    if scheme != "tcp":
        raise SchedulerError(f"--scheduler {address}: the address takes tcp:// or tls://")
    if any(tls_files.values()):
        raise SchedulerError(f"--scheduler {address}: the TLS files need a tls:// address")
    if not insecure and host not in ("localhost", "127.0.0.1", "::1"):
        raise SchedulerError(
            f"--scheduler {address}: plain TCP to another machine is neither encrypted nor authenticated, and "
            "Dask's messages can carry code to run; use tls:// with --tls-ca-file, --tls-cert and --tls-key, "
            "or --insecure on a network you trust")
    return None


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m dampmatch.batch", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Run a batch of site-response analyses on Dask: each case's files go to DIR/<case-id>/, "
                    "one row per case to DIR/summary.csv. Cases already done in DIR are skipped.",
        epilog=_CASES_HELP + "\nExit status: 0 every case done, 1 some case failed (see DIR/summary.csv), "
               "2 the cases or an option could not be used.")
    parser.add_argument("cases", metavar="CASES.toml", help="profiles, motions, scales and methods, or [[case]] lists")
    parser.add_argument("--out", metavar="DIR", required=True, help="directory for the results (created)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler, e.g. tls://10.0.0.5:8786 (default: a local cluster on "
                             "this machine's loopback address)")
    parser.add_argument("--tls-ca-file", metavar="FILE", help="the certificate authority that signed the cluster's certificates")
    parser.add_argument("--tls-cert", metavar="FILE", help="this client's certificate, for a tls:// scheduler")
    parser.add_argument("--tls-key", metavar="FILE", help="this client's private key, for a tls:// scheduler")
    parser.add_argument("--insecure", action="store_true",
                        help="allow a plain tcp:// scheduler on another machine (a network you trust)")
    parser.add_argument("--workers", metavar="N", type=int,
                        help="worker processes of the local cluster (default: one per core)")
    parser.add_argument("--force", action="store_true", help="rerun the cases already done")
    options = parser.parse_args(argv)
    if options.workers is not None and options.scheduler:
        parser.error("--workers is for the local cluster; a running scheduler has its own workers")
    if options.workers is not None and options.workers < 1:
        parser.error(f"--workers: {options.workers} is not a positive number of workers")

    try:
        cases = read_cases(options.cases)
        Path(options.out).mkdir(parents=True, exist_ok=True)
    except CasesError as error:
        print(f"dampmatch.batch: {error}", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"dampmatch.batch: --out {options.out}: cannot be made ({error.strerror})", file=sys.stderr)
        return 2
    show_progress = sys.stderr.isatty()
    skipped = len(cases) - len(pending_cases(cases, options.out, options.force))
    if options.scheduler:
        import distributed

        try:
            security = scheduler_security(options.scheduler, options.tls_ca_file, options.tls_cert, options.tls_key,
                                          options.insecure)
        except SchedulerError as error:
            print(f"dampmatch.batch: {error}", file=sys.stderr)
            return 2
        try:
            client = distributed.Client(options.scheduler, timeout="20s", security=security)
        except (OSError, TimeoutError, ValueError) as error:
            print(f"dampmatch.batch: --scheduler {options.scheduler}: cannot connect ({error})", file=sys.stderr)
            return 2
        with client:
            rows = run(cases, client, out=options.out, force=options.force, progress=show_progress)
    else:
        rows = run(cases, out=options.out, force=options.force, workers=options.workers, progress=show_progress)
    failed = [row for row in rows if row["status"] != "ok"]
    for row in failed:
        print(f"dampmatch.batch: {row['case_id']}: {row['error']}", file=sys.stderr)
    print(f"{len(rows)} cases: {len(rows) - len(failed)} done ({skipped} of them before), {len(failed)} failed; "
          f"summary in {Path(options.out) / 'summary.csv'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
