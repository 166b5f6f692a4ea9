"""A batch of fast cases (the built-in profile under the built-in motion, seeds
1 to N, the linear method) on clusters of W worker processes: wall time,
throughput, the mean task, and the client's own CPU time and memory per
case. The scheduler and the workers (with their nannies) run as processes of
their own, as on a cluster, so that this process's CPU time is the client's
alone: its threads that fetch the results and write the case sets.

Run from the repository with Debian's interpreter, after the default build:

    /usr/bin/python3 bench/python/batch_scale_bench.py build/default 1200 2 4 8 14 [--repeat R] [--ready]

With --ready each worker makes its first case's results and hands them back
for every case it is given (under the case's id and key): the batch then
goes at the pace of the client, what one client keeps up with.

Each cluster is started before the clock starts. Each batch writes its
results into a new scratch directory under this machine's /tmp, as
``python3 -m dampmatch.batch`` does; up to 6000 cases' results are kept,
then removed a minute before the next batch (see _KEPT_CASES).
"""
import argparse
import contextlib
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def cases(batch, count):
    return [batch.Case(id=f"example-seed{seed}", motion=batch.Motion(seed=seed), method="linear")
            for seed in range(1, count + 1)]


@contextlib.contextmanager
def cluster(build, workers, scratch):
    """A scheduler and ``workers`` single-threaded worker processes on loopback."""
    env = dict(os.environ, PYTHONPATH=str(build / "python"), DASK_LOGGING__DISTRIBUTED="error")
    scheduler_file = scratch / f"scheduler-{workers}.json"
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    scheduler = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                  "--port", "0", "--dashboard-address", "127.0.0.1:0", "--scheduler-file",
                                  str(scheduler_file)], **quiet)
    processes = [scheduler]
    try:
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        address = json.loads(scheduler_file.read_text())["address"]
        processes.append(subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_worker", address, "--host", "127.0.0.1",
             "--dashboard-address", "127.0.0.1:0", "--nworkers", str(workers), "--nthreads", "1"], **quiet))
        yield address, scheduler.pid
    finally:
        for process in reversed(processes):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=60)


_made = {}


def made_once(case, key=None, *args):
    """What run_case gives for the first case this worker was given, made
    once and handed back for every case under its own id and key: the
    workers' time nearly nothing, the batch goes at the client's pace."""
    from dampmatch.batch_worker import _case_row, run_case

    if not _made:
        _made["result"] = run_case(case, key, *args)
    row, files, case_warnings, worker = _made["result"]
    return dict(row, **_case_row(case, key)), dict(files), case_warnings, worker


def cpu_seconds(pid):
    """User + system seconds of a process so far, from /proc."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def timed_batch(batch, client, listed, scratch, ready, scheduler):
    out = tempfile.mkdtemp(prefix="batch-", dir=scratch)
    scheduler_before = cpu_seconds(scheduler)
    before = resource.getrusage(resource.RUSAGE_SELF)
    started = time.perf_counter()
    if ready:
        batch.run_case = made_once
    rows = batch.run(listed, client, out=out)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_SELF)
    scheduler_s = cpu_seconds(scheduler) - scheduler_before
    assert all(row["status"] == "ok" for row in rows), [row["error"] for row in rows if row["error"]]
    user, system = after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime
    return (out, wall, user, system, sum(row["run_time_s"] for row in rows) / len(rows), after.ru_maxrss / 1024,
            scheduler_s)


# The batches' results kept at most (some 0.6 MB a case), then removed and
# a minute waited before the next batch: on ext4 without a journal, files
# created within a minute of thousands deleted look past the freed inodes
# one by one, which would be the bench's cost, not the batch's.
_KEPT_CASES = 6000
_AFTER_REMOVAL_S = 65


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("cases", type=int)
    parser.add_argument("workers", type=int, nargs="+")
    parser.add_argument("--repeat", type=int, default=1, help="batches on each cluster")
    parser.add_argument("--ready", action="store_true",
                        help="each worker makes one case's results and hands them back for every case: the "
                             "client's own pace")
    options = parser.parse_args()
    build = options.build.resolve()
    sys.path.insert(0, str(build / "python"))
    import distributed

    import dampmatch.batch as batch

    count = options.cases
    listed = cases(batch, count)
    print(("results made once on each worker, " if options.ready else "")
          + f"{count} linear cases of the built-in example (built-in motion, seeds 1-{count}); "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    print(f"{'workers':>7} {'wall s':>8} {'cases/s':>8} {'mean task ms':>12} {'client ms/case':>14} "
          f"{'of it system':>12} {'client peak MiB':>15} {'scheduler ms/case':>17} {'load':>5}")
    scratch = Path(tempfile.mkdtemp(prefix="dampmatch-batch-scale-"))
    kept = []
    try:
        for workers in options.workers:
            with cluster(build, workers, scratch) as (address, scheduler), \
                    distributed.Client(address, timeout="30s") as client:
                client.wait_for_workers(workers, timeout=120)
                client.run(lambda: __import__("dampmatch.site"))  # the package loaded on every worker
                for _ in range(options.repeat):
                    if kept and len(kept) * count + count > _KEPT_CASES:
                        for out in kept:
                            shutil.rmtree(out)
                        kept.clear()
                        time.sleep(_AFTER_REMOVAL_S)
                    out, wall, user, system, task_s, peak_mib, scheduler_s = timed_batch(
                        batch, client, listed, scratch, options.ready, scheduler)
                    kept.append(out)
                    task = "-" if options.ready else f"{task_s * 1e3:.1f}"
                    print(f"{workers:7d} {wall:8.2f} {count / wall:8.1f} {task:>12} "
                          f"{(user + system) / count * 1e3:14.2f} {system / count * 1e3:12.2f} {peak_mib:15.0f} "
                          f"{scheduler_s / count * 1e3:17.2f} "
                          f"{os.getloadavg()[0]:5.1f}", flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
