"""Batches of site-response analyses on a Dask cluster.

A batch is a list of cases, each one analysis (a profile, a motion, a scale and
a method), read from a CASES.toml file or given in Python. Every case is one
Dask task; the client writes each case's files into ``OUT/<case-id>/`` as the
task finishes and then records its row in ``OUT/summary.csv``. A case that fails
or runs past its time limit is recorded so while the others go on.

A case is known by its key: a hash of everything that decides its result (the
profile's text and every curve file it names, the motion file's bytes or the
built-in motion's parameters, the scale, the method, the motion type, the
model library's bytes for a nonlinear case, a compared record's bytes and
depth, and the program). The key is kept in ``OUT/<case-id>/case.json`` and
in the case's row; a batch run again over the same ``OUT`` skips the cases
done with the same key and reruns the others.

From a shell::

    python3 -m dampmatch.batch CASES.toml --out DIR [--scheduler ADDRESS] [--workers N]
                               [--case-timeout SECONDS] [--force] [--plot]

Without ``--scheduler`` the batch runs on a ``distributed.LocalCluster`` with
one worker process per core (or ``--workers``), whose scheduler, workers and
their HTTP pages listen on this machine's loopback address only; with it, on
the cluster whose scheduler listens there.
Dask's messages can carry code to run, so a scheduler on another machine is
reached over TLS (``tls://``, with ``--tls-ca-file``, ``--tls-cert`` and
``--tls-key``), which checks the scheduler and proves the client to it; plain
``tcp://`` is refused there unless ``--insecure`` says the network is trusted.
Workers of a cluster elsewhere need the dampmatch package installed and no
copy of the inputs: the client computes the keys from the files it sees and
sends those bytes with the tasks; the results come back to the client, which
alone writes ``DIR``.

CASES.toml holds the product of lists, explicit cases, or both::

    profiles = ["clay.toml", "example"]          # "example": the built-in profile
    motions = ["rsn1.AT2", { file = "accel.txt", dt = 0.01, units = "cm/s2" }, "built-in",
               { seed = 2, magnitude = 7.0, distance = 30.0 }]
    scales = [0.05, 0.1, 0.2]                    # peak input acceleration (g); omit to keep the motions' own
    methods = ["nonlinear", "equivalent-linear"]  # or "linear", "frequency-dependent"; default nonlinear
    motion_type = "outcrop"                      # or "within"
    # library = "path/to/libmodel.so"            # for the nonlinear cases

    [[case]]
    id = "clay-deep"                             # optional
    profile = "clay.toml"
    motion = "rsn1.AT2"
    scale = 0.3
    compare_with = "sensor-5m.AT2"               # optional: a record, or { file = ..., dt = ..., units = ... }
    at = 5.0                                     # the depth (m) it was recorded at, 0 at the surface

    [[case]]
    id = "clay-models"
    profile = "clay.toml"
    motion = "rsn1.AT2"
    compare_libraries = ["default", "mkz", "gqh"]  # the nonlinear method through each, as --compare-libraries

Paths are relative to the CASES.toml file.

With ``realizations = N`` (and ``variation_seed = S``) every case is a
randomized study: N cases ``<case-id>_r0`` to ``_r{N-1}``, one realization
each, and once all N are done the client gathers their result files into the
study's own in ``OUT/<case-id>/`` (the statistics, tables and, with
``--plot``, pictures ``dampmatch site --realizations N`` writes, bit for bit),
with its row in ``summary.csv``. A study whose realization failed has no
statistics.

This module drives a batch and is its command; a case on a worker is
``batch_worker``, the cluster ``batch_cluster``, what a batch finds done when
run again ``batch_resume``, the gathering of its studies ``batch_gathering``,
what it reports ``batch_report``, and its output directory and lock
``batch_output``.
"""
import argparse
import concurrent.futures
import contextlib
import hashlib
import json
import math
import os
import shutil
import sys
import threading
import time
import warnings
from pathlib import Path

from ._dampmatch import terminal_text
from .batch_cases import (BUILTIN_MOTION, BUILTIN_PROFILE, MAX_ID_CHARS, METHODS, MOTION_TYPES, MOTION_UNITS,
                          RESERVED_IDS, Case, CasesError, Motion, Record, cases_from_table, check_cases,
                          default_case_id, read_cases)
from .batch_cluster import SchedulerError, _local_client, _restart_worker, _scheduler_client, scheduler_security
from .batch_gathering import _Studies
from .batch_keys import case_inputs, case_key, file_bytes, sent_files
from .batch_output import CASE_RECORD, SUMMARY_COLUMNS, BusyError, Output, OutputError
from .batch_report import Report, _typed, print_report, read_summary
from .batch_resume import _changed, _is_done, _Summary, _summary_order
from .batch_studies import studies_of
from .batch_worker import DEFAULT_CASE_TIMEOUT_S, _case_row, _one_line, run_case

__all__ = ["BUILTIN_MOTION", "BUILTIN_PROFILE", "BusyError", "Case", "CasesError", "DEFAULT_CASE_TIMEOUT_S",
           "Interrupted", "MAX_ID_CHARS", "METHODS", "MOTION_TYPES", "MOTION_UNITS", "Motion", "OutputError",
           "Record", "RESERVED_IDS", "SUMMARY_COLUMNS", "case_inputs", "case_key", "cases_from_table", "check_cases", "default_case_id", "main",
           "read_cases", "read_summary", "run", "run_case"]

_CASES_HELP = """\
CASES.toml: the product of lists, explicit cases, or both; paths relative to it.
  profiles = ["clay.toml", "example"]     # "example": the built-in profile
  motions = ["rsn1.AT2", { file = "accel.txt", dt = 0.01, units = "cm/s2" }, "built-in", { seed = 2 }]
  scales = [0.05, 0.1, 0.2]               # peak input acceleration (g); omit to keep the motions' own
  methods = ["nonlinear", "equivalent-linear", "linear"]
  motion_type = "outcrop"                 # or "within"
  library = "libmodel.so"                 # for the nonlinear cases
  realizations = 100                      # every case a randomized study (ids CASE_r0 ...)
  variation_seed = 7                      # its seed, 0 to 2**64 - 1 (default: the profile's [variation] table's, else 0)
  [[case]]                                # any number; every key optional
  id = "clay-deep"
  profile = "clay.toml"
  motion = "rsn1.AT2"
  scale = 0.3
  method = "nonlinear"
  compare_with = "sensor.AT2"             # with at = DEPTH (m): the motion there against this record
  at = 0.0
  compare_libraries = ["default", "mkz"]  # nonlinear through each, their comparison in the case's directory
"""

_EXIT_HELP = """\
A case is done when DIR holds its result for its current inputs (the same key:
profile and curve files, motion and its dt and units, scale, method, motion
type, model library or the libraries compared, a compared record and its depth,
program); the others run, whatever an earlier run recorded. A study is gathered anew when any of its realizations ran.

Exit status: 0 every case done; 1 some case failed or timed out, or a study
has no statistics (see DIR/summary.csv); 2 the cases or an option could not
be used, or another batch is writing DIR; 3 DIR could not be written (a full
disk, a read-only file system); 130 interrupted (Ctrl-C): run the same command
again to resume.
"""


# The batch

class Interrupted(KeyboardInterrupt):
    """Ctrl-C: the cases done so far are kept."""

    def __init__(self, done, total):
        super().__init__(f"interrupted: {done} of {total} cases done; run again to resume")
        self.done, self.total = done, total


def run(cases, client=None, out="batch-results", force=False, workers=None, progress=False,
        case_timeout=DEFAULT_CASE_TIMEOUT_S, plot=False):
    """Runs the cases (a list of Case, or a CASES.toml path) on Dask and
    returns their summary rows in case order (dicts keyed by the columns of
    summary.csv, numbers as floats), each study's row after its
    realizations'.

    The cases that are realizations of a study (``realizations = N`` in
    CASES.toml) are gathered, once all N are done, into the study's files in
    ``out/<case-id>/``, as ``dampmatch site --realizations N`` writes them;
    with ``plot`` also its pictures (gnuplot needed).

    ``client``: a ``distributed.Client``; without one, a LocalCluster of
    ``workers`` processes (one per core by default) for the length of the
    batch. Cases done in ``out`` with their current inputs are skipped unless
    ``force``. A case still running after ``case_timeout`` seconds is recorded
    as timed out and its worker restarted. Raises BusyError when another
    batch holds ``out``, OutputError when ``out`` cannot be written, and
    Interrupted (a KeyboardInterrupt) on Ctrl-C, each after recording what was
    done.
    """
    if isinstance(cases, (str, os.PathLike)):
        cases = read_cases(cases)
    connect = (lambda: contextlib.nullcontext(client)) if client is not None else (lambda: _local_client(workers))
    notice = lambda text: warnings.warn(text, stacklevel=4)
    report = _batch(cases, out, connect, force=force, case_timeout=case_timeout, progress=progress, notice=notice,
                    plot=plot)
    return [_typed(row) for row in report.ordered()]


def _batch(cases, out, connect, force=False, case_timeout=DEFAULT_CASE_TIMEOUT_S, progress=False, notice=print,
           plot=False):
    cases = check_cases(cases)
    if not (case_timeout > 0 and math.isfinite(case_timeout)):
        raise ValueError(f"case_timeout: {case_timeout!r} is not a positive number of seconds")
    studies = studies_of(cases)
    if plot and studies and shutil.which("gnuplot") is None:
        raise CasesError("--plot: the studies' pictures are drawn by gnuplot, which is not installed (Debian: "
                         "gnuplot-nox)")
    output = Output(out)
    with _writing_output(output.path):
        output.path.mkdir(parents=True, exist_ok=True)
    with output:
        output.remove_partials()
        inputs = {case.id: case_inputs(case) for case in cases}
        keys = {case_id: case_key(record) for case_id, record in inputs.items()}
        rows = output.read_summary(notice)
        done = lambda case: _is_done(output, rows.get(case.id), keys[case.id])
        pending = [case for case in cases if force or not done(case)]
        report = Report(rows=[], done_before=len(cases) - len(pending),
                        changed=sum(1 for case in pending if not force and _changed(rows.get(case.id), keys[case.id])))
        order = _summary_order(cases, studies)
        summary = _Summary(output, rows, order)
        gather = _Studies(studies, pending, keys, output, rows, force, plot, notice)
        try:
            gather.finish_ready()  # those whose realizations are all done before
            if pending:
                with connect() as client:
                    _run_pending(client, pending, inputs, keys, output, rows, summary, progress, case_timeout,
                                 notice, gather)
            summary.save()
        except KeyboardInterrupt:
            summary.save_quietly()
            raise Interrupted(summary.done(cases, keys), len(cases)) from None
        except BaseException as error:
            summary.save_quietly()
            error.cases_done, error.cases = summary.done(cases, keys), len(cases)
            raise
        finally:
            with contextlib.suppress(OSError):
                output.remove_partials()
        output.remove_partials()
        report.rows = [rows[case.id] for case in cases]
        report.studies = [rows[study.id] for study in studies]
        report.order = order
        return report


@contextlib.contextmanager
def _writing_output(path):
    try:
        yield
    except OSError as error:
        raise OutputError(error.errno, f"{path}: cannot be made ({error.strerror})") from None


def _run_pending(client, pending, inputs, keys, output, rows, summary, progress, timeout_s, notice, gather):
    import distributed

    bar = None
    say = notice
    if progress:
        from tqdm import tqdm

        bar = tqdm(total=len(pending), unit="case", file=sys.stderr)
        say = lambda text: bar.write(terminal_text(text))
    sent, unsendable = _sent_inputs(client, pending, inputs, keys)
    runnable = [case for case in pending if case.id not in unsendable]
    # One graph for all the cases: submitting them one by one costs the
    # client a millisecond or more each.
    futures = dict(zip(client.map(run_case, runnable, [keys[case.id] for case in runnable],
                                  [timeout_s] * len(runnable), [sent[case.id] for case in runnable],
                                  [os.getcwd()] * len(runnable), pure=False), runnable))
    direct = _workers_reachable(client)
    printed = set()
    writes = _Writes(output, rows, summary, gather)
    summary.start_saving()
    try:
        with summary.lock:
            for case in pending:
                if case.id in unsendable:
                    rows[case.id] = unsendable[case.id]
                    gather.ended(case)
        # Each pass takes the cases that have ended since the last (up to
        # _PASS) and hands them to the writers, which record each case's row
        # once its set is in place; the next pass is fetched while they
        # write. summary.csv is rewritten by its own thread every so often,
        # however fast cases end.
        for ended in _passes(distributed.as_completed(futures)):
            for future, outcome in _outcomes(client, ended, direct):
                case = futures.pop(future)
                if isinstance(outcome, BaseException):  # the task itself was lost, e.g. its worker died
                    row, files, case_warnings, worker = _lost_row(case, keys[case.id], outcome), {}, [], None
                else:
                    row, files, case_warnings, worker = outcome
                for text in case_warnings:
                    if text not in printed:  # a profile's warning once, not once per case
                        printed.add(text)
                        say(f"{case.id}: {text}")
                if row["status"] == "timed out" and worker and _restart_worker(client, worker, case, say):
                    row["error"] += "; its worker was restarted"
                if row["status"] == "ok":
                    record = {"case_id": case.id, "key": keys[case.id], "inputs": inputs[case.id]}
                    files[CASE_RECORD] = (json.dumps(record, indent=2) + "\n").encode()
                else:
                    files = None  # an earlier run's result of other inputs is not this case's
                writes.submit(case, row, files)
            writes.check()
            if bar:
                bar.update(writes.take_recorded())
        writes.finish()
        if bar:
            bar.update(writes.take_recorded())
    finally:
        writes.shutdown()
        summary.stop_saving()
        if futures:
            with contextlib.suppress(Exception):
                client.cancel(list(futures))
        if bar:
            bar.close()


class _Writes:
    """The case sets being written, by _WRITERS threads side by side (their
    syncs overlap, so that the disk's latency is paid once for several), each
    case's row recorded once its set is in place, so that summary.csv never
    says done of a set that a crash could still lose. At most _HELD cases'
    files wait in memory for a writer; the first failed write stops the
    batch."""

    def __init__(self, output, rows, summary, gather):
        self.output, self.rows, self.summary, self.gather = output, rows, summary, gather
        self.pool = concurrent.futures.ThreadPoolExecutor(_WRITERS, thread_name_prefix="dampmatch-batch-writer")
        self.room = threading.BoundedSemaphore(_HELD)
        self.failure = None
        self.recorded = 0

    def submit(self, case, row, files):
        """Its set written (files) or an earlier one removed (None), then its
        row recorded; waits while _HELD cases are held."""
        self._raise_failure()
        self.room.acquire()
        try:
            self.pool.submit(self._write, case, row, files)
        except BaseException:
            self.room.release()
            raise

    def _write(self, case, row, files):
        try:
            if files is None:
                self.output.remove_case(case.id)
            else:
                self.output.write_case(case.id, files)
            with self.summary.lock:
                self.rows[case.id] = row
                self.gather.ended(case)
                self.recorded += 1
                self.summary.changed(check=False)  # a failed rewrite is the batch's to raise
        except BaseException as error:  # OutputError
            with self.summary.lock:
                self.failure = self.failure or error
        finally:
            self.room.release()

    def _raise_failure(self):
        with self.summary.lock:
            if self.failure is not None:
                raise self.failure

    def check(self):
        """Raises the first failure; gathers the studies whose realizations
        have all ended."""
        with self.summary.lock:
            self._raise_failure()
            self.gather.finish_ready()
            self.summary.changed()

    def take_recorded(self):
        with self.summary.lock:
            recorded, self.recorded = self.recorded, 0
        return recorded

    def finish(self):
        """Every set written and its row recorded."""
        self.pool.shutdown(wait=True)
        self.check()

    def shutdown(self):
        # The sets handed over are written whole and their rows recorded,
        # also at Ctrl-C or a failure.
        self.pool.shutdown(wait=True)


def _workers_reachable(client):
    """Whether this client reaches a worker itself, so that results come
    straight from the workers: through the scheduler, every case's files
    would cross it and then come on, which caps the batch at the
    scheduler's pace. A client outside the workers' network (behind a
    gateway) is given them by the scheduler."""
    import distributed.comm

    addresses = list(client.scheduler_info().get("workers", {}))
    if not addresses:
        return False

    async def probe():
        comm = await distributed.comm.connect(addresses[0], timeout=10, **client.connection_args)
        await comm.close()

    try:
        client.sync(probe)
    except Exception:
        return False
    return True


def _outcomes(client, ended, direct=False):
    """The futures that ended with what each gave, or the error that lost its
    task: the results of a pass fetched together, not one round trip each."""
    finished = [future for future in ended if future.status == "finished"]
    try:
        results = dict(zip(finished, client.gather(finished, direct=direct)))
    except Exception:  # one was lost on the way: each on its own
        results = {}
    for future in ended:
        if future in results:
            yield future, results[future]
            continue
        try:
            yield future, future.result()
        except Exception as error:
            yield future, error


# Case sets written at once: their syncs overlap, so that the disk's
# latency is paid once for several.
_WRITERS = 16
# Cases taken in one pass at most, and cases whose files wait for a writer
# at most: their files are in the client's memory together (some 0.6 MB a
# case of the example).
_PASS = 64
_HELD = 2 * _PASS
# How long a pass waits for more cases to end once one has: each pass costs
# the client round trips to the scheduler and the workers, a millisecond or
# more, which cases ending one by one would each pay.
_PASS_WAIT_S = 0.05


def _passes(completed):
    """The futures of ``completed`` (a distributed.as_completed) as they end,
    in lists of at most _PASS: those ended by the time one has, and those
    that end in the next _PASS_WAIT_S while fewer than _PASS have."""
    while not completed.is_empty():
        ended = completed.next_batch(block=True)
        until = time.monotonic() + _PASS_WAIT_S
        while len(ended) < _PASS and not completed.is_empty() and time.monotonic() < until:
            time.sleep(_PASS_WAIT_S / 5)
            ended += completed.next_batch(block=False)
        for start in range(0, len(ended), _PASS):
            yield ended[start:start + _PASS]


def _sent_inputs(client, pending, inputs, keys):
    """Each case's input files as its worker gets them, path to a future of
    the bytes (each distinct file sent once, held by every worker, so that one
    restarted loses none), and the rows of cases one of whose files changed
    after its key was taken: their results would not be of that key."""
    wanted = {case.id: sent_files(inputs[case.id]) for case in pending}
    read = {path: file_bytes(path) for path in {path for files in wanted.values() for path in files}}
    digests = {path: None if data is None else hashlib.sha256(data).hexdigest() for path, data in read.items()}
    unsendable = {}
    for case in pending:
        for path, digest in wanted[case.id].items():
            if digests[path] is not None and digests[path] != digest:
                row = _case_row(case, keys[case.id])
                row.update(status="failed", run_time_s="",
                           error=f"{path}: changed after the batch took its key; run the batch again")
                unsendable[case.id] = row
                break
    present = sorted(path for path, data in read.items() if data is not None)
    scattered = dict(zip(present, client.scatter([read[path] for path in present], hash=False, broadcast=True)
                         if present else []))
    sent = {case.id: {path: scattered[path] for path in wanted[case.id] if path in scattered} for case in pending}
    return sent, unsendable


def _lost_row(case, key, error):
    row = _case_row(case, key)
    row.update(status="failed", error=_one_line(error), run_time_s="")
    return row


# The command

def _positive_seconds(text):
    try:
        value = float(text)
    except ValueError:
        value = math.nan
    if not (value > 0 and math.isfinite(value)):
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive number of seconds")
    return value


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m dampmatch.batch", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Run a batch of site-response analyses on Dask: each case's files go to DIR/<case-id>/, "
                    "one row per case to DIR/summary.csv. Cases already done in DIR with the same inputs are "
                    "skipped; the others run.",
        epilog=_CASES_HELP + "\n" + _EXIT_HELP)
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
    parser.add_argument("--case-timeout", metavar="SECONDS", type=_positive_seconds, default=DEFAULT_CASE_TIMEOUT_S,
                        help="a case still running after this long is recorded as timed out and its worker "
                             f"restarted (default: {DEFAULT_CASE_TIMEOUT_S:g})")
    parser.add_argument("--force", action="store_true", help="rerun the cases already done")
    parser.add_argument("--plot", action="store_true",
                        help="draw the studies' pictures too (METHOD/spectra.png, METHOD/profile.png; gnuplot)")
    options = parser.parse_args(argv)
    if options.workers is not None and options.scheduler:
        parser.error("--workers is for the local cluster; a running scheduler has its own workers")
    if options.workers is not None and options.workers < 1:
        parser.error(f"--workers: {options.workers} is not a positive number of workers")

    fail = lambda text: print(terminal_text(f"dampmatch.batch: {text}"), file=sys.stderr)
    try:
        cases = read_cases(options.cases)
    except CasesError as error:
        fail(error)
        return 2
    try:
        Path(options.out).mkdir(parents=True, exist_ok=True)
    except OSError as error:
        fail(f"--out {options.out}: cannot be made ({error.strerror})")
        return 2
    try:
        if options.scheduler:
            security = scheduler_security(options.scheduler, options.tls_ca_file, options.tls_cert,
                                          options.tls_key, options.insecure)
            connect = lambda: _scheduler_client(options.scheduler, security)
        else:
            connect = lambda: _local_client(options.workers)
        report = _batch(cases, options.out, connect, force=options.force, case_timeout=options.case_timeout,
                        progress=sys.stderr.isatty(), notice=lambda text: print(terminal_text(text), file=sys.stderr),
                        plot=options.plot)
    except (CasesError, SchedulerError, BusyError) as error:
        fail(error)
        return 2
    except OutputError as error:
        done = getattr(error, "cases_done", None)
        fail(error.strerror + (f"; {done} of {error.cases} cases done, run again to resume" if done is not None
                               else ""))
        return 3
    except KeyboardInterrupt as interrupted:
        print(interrupted if isinstance(interrupted, Interrupted) else "interrupted; run again to resume",
              file=sys.stderr)
        return 130
    return print_report(report, options.out, fail)


if __name__ == "__main__":
    sys.exit(main())
