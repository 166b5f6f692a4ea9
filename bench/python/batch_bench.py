"""A batch of 64 analyses of the built-in example on 1, 2, 4 and 8 local
worker processes: wall time, speed-up and the cluster's overhead per task.

Run from the repository with Debian's interpreter, after the default build:

    /usr/bin/python3 bench/python/batch_bench.py build/default

The cases are the built-in profile under the built-in motion with seeds 1 to
64 (distinct motions of the same size). Each batch writes its results into a
scratch directory, as ``python3 -m dampmatch.batch`` does. The cluster is
started before the clock starts; its start-up is reported on its own.
Overhead per task = (workers x wall time - sum of the tasks' own run times)
/ tasks: the time a worker spends on a task besides the analysis (scheduling,
transfer of the results, writing them on the client, idle workers at the end).
Empty task: the wall time per task of 512 tasks that do nothing, submitted at
once, on the same cluster: the scheduler's round trip alone.
"""
import logging
import sys
import tempfile
import time
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/default").resolve()
sys.path.insert(0, str(build / "python"))

import distributed  # noqa: E402

import dampmatch.batch as batch  # noqa: E402

CASES = [batch.Case(id=f"example-seed{seed}", motion=batch.Motion(seed=seed)) for seed in range(1, 65)]


def nothing(i):
    return i


def timed_batch(workers):
    started = time.perf_counter()
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None,
                                  silence_logs=logging.ERROR) as cluster, distributed.Client(cluster) as client:
        client.wait_for_workers(workers)
        client.run(lambda: __import__("dampmatch.site"))  # the package loaded on every worker
        start_up = time.perf_counter() - started
        started = time.perf_counter()
        futures = client.map(nothing, range(512), pure=False)
        for _ in distributed.as_completed(futures):
            pass
        empty_task = (time.perf_counter() - started) / 512
        with tempfile.TemporaryDirectory() as out:
            started = time.perf_counter()
            rows = batch.run(CASES, client, out=out)
            wall = time.perf_counter() - started
    assert all(row["status"] == "ok" for row in rows), [row["error"] for row in rows if row["error"]]
    task_time = sum(row["run_time_s"] for row in rows)
    return start_up, empty_task, wall, task_time


def main():
    print(f"{len(CASES)} analyses of the built-in example (built-in motion, seeds 1-{len(CASES)})")
    print(f"{'workers':>7} {'start-up s':>10} {'empty task ms':>13} {'wall s':>8} {'speed-up':>8} {'mean task s':>11} "
          f"{'overhead/task ms':>16}")
    single = None
    for workers in (1, 2, 4, 8):
        start_up, empty_task, wall, task_time = timed_batch(workers)
        single = single or wall
        overhead_ms = (workers * wall - task_time) / len(CASES) * 1e3
        print(f"{workers:7d} {start_up:10.2f} {empty_task * 1e3:13.2f} {wall:8.2f} {single / wall:8.2f} "
              f"{task_time / len(CASES):11.3f} {overhead_ms:16.1f}")


# Worker processes are spawned and import this file again: only the parent runs the batches.
if __name__ == "__main__":
    main()
