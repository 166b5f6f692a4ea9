"""Layer.run per update against the C++ host layer along the same strains.

Run from the repository with Debian's interpreter, after the default build:

    taskset -c 9 /usr/bin/python3 bench/python/layer_bench.py build/default

It writes a seeded earthquake-like path of 200000 strains, runs
strain_file_bench (Google Benchmark) along it, then times, in this process,
Layer.run over the whole path and trial + accept called from Python once per
strain. Each figure is the median of 5 runs, a fresh layer each.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/default").resolve()
sys.path.insert(0, str(build / "python"))

import numpy as np  # noqa: E402

import dampmatch  # noqa: E402

COUNT = 200_000
GMAX = 60000.0
REPEATS = 5


def earthquake_like_strains(count, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(count)
    envelope = 0.004 * np.sin(np.pi * t / count) ** 2
    return envelope * np.sin(0.021 * t) + 0.0008 * np.cumsum(rng.standard_normal(count)) / np.sqrt(count)


def median_seconds(run):
    times = []
    for _ in range(REPEATS):
        started = time.perf_counter()
        run()
        times.append(time.perf_counter() - started)
    return statistics.median(times)


def by_run(strains):
    with dampmatch.Layer(dampmatch.CurveSet.example(), gmax=GMAX) as layer:
        layer.run(strains)


def by_calls(strains):
    with dampmatch.Layer(dampmatch.CurveSet.example(), gmax=GMAX) as layer:
        trial, accept = layer.trial, layer.accept
        for strain in strains.tolist():
            trial(strain)
            accept()


strains = earthquake_like_strains(COUNT, seed=1)
with tempfile.TemporaryDirectory() as scratch:
    path = Path(scratch) / "strains.txt"
    path.write_text("".join(f"{s!r}\n" for s in strains))
    done = subprocess.run(
        [str(build / "bench" / "strain_file_bench"), f"--benchmark_repetitions={REPEATS}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        env={**os.environ, "DAMPMATCH_BENCH_STRAINS": str(path), "DAMPMATCH_BENCH_GMAX": repr(GMAX)},
        capture_output=True, text=True, check=True)
median = next(b for b in json.loads(done.stdout)["benchmarks"] if b["aggregate_name"] == "median")
host_ns = 1e9 / median["items_per_second"]
run_ns = median_seconds(lambda: by_run(strains)) / COUNT * 1e9
calls_ns = median_seconds(lambda: by_calls(strains)) / COUNT * 1e9

print(f"{COUNT} strains, example curve set, gmax {GMAX:g}; median of {REPEATS}")
print(f"{'':32} {'ns/update':>10} {'vs host layer':>14}")
print(f"{'C++ host layer':32} {host_ns:10.1f} {1:14.2f}")
print(f"{'Layer.run':32} {run_ns:10.1f} {run_ns / host_ns:14.2f}")
print(f"{'Layer.trial + accept from Python':32} {calls_ns:10.1f} {calls_ns / host_ns:14.2f}")
