"""Batches on Dask give what one-by-one runs give, go on past a failing case,
and resume where an earlier run stopped."""
import csv
import json
import math
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

distributed = pytest.importorskip("distributed")

import dampmatch.batch as batch
import dampmatch.site

PROFILE = """\
title = "{title}"
[[layer]]
name = "soft"
thickness = {thickness}
unit_weight = 18.0
vs = {vs}
curves = "example"
[bedrock]
vs = 760.0
unit_weight = 22.0
damping = 1.0
[discretization]
max_frequency = 10.0
"""


def short_motion(path):
    """Two seconds of a tapered 3 Hz burst at 0.01 s: time (s), acceleration (g)."""
    lines = []
    for k in range(200):
        t = 0.01 * k
        lines.append(f"{t!r} {0.1 * math.sin(2 * math.pi * 3 * t) * math.sin(math.pi * t / 2) ** 2!r}")
    path.write_text("\n".join(lines) + "\n")
    return path


@pytest.fixture
def study(tmp_path):
    """Two profiles, two motions, two scales (8 cases), and a profile the
    reader refuses."""
    (tmp_path / "soft.toml").write_text(PROFILE.format(title="soft", thickness=10.0, vs=150.0))
    (tmp_path / "stiff.toml").write_text(PROFILE.format(title="stiff", thickness=8.0, vs=300.0))
    (tmp_path / "broken.toml").write_text(PROFILE.format(title="broken", thickness=10.0, vs=150.0)
                                          .replace("thickness", "thicknes"))
    short_motion(tmp_path / "burst.txt")
    (tmp_path / "burst-columns.txt").write_text(
        "\n".join(line.split()[1] for line in (tmp_path / "burst.txt").read_text().splitlines()) + "\n")
    return tmp_path


# Six cases of the product, one explicit case with the motion as one column,
# and the profile the reader refuses: eight.
CASES = """\
profiles = ["soft.toml", "stiff.toml"]
motions = ["burst.txt"]
scales = [0.05, 0.1, 0.2]

[[case]]
id = "soft-columns"
profile = "soft.toml"
motion = { file = "burst-columns.txt", dt = 0.01 }
scale = 0.1

[[case]]
id = "broken"
profile = "broken.toml"
motion = "burst.txt"
scale = 0.1
"""


def one_by_one(case):
    return dampmatch.site.run(case.profile, case.motion.file, dt=case.motion.dt, method=case.method,
                              scale_pga=case.scale)


def files_of(directory):
    files = {entry.name: entry.read_bytes() for entry in sorted(Path(directory).iterdir())}
    summary = json.loads(files.pop("summary.json"))
    summary.pop("run_time_s", None)  # the one thing that differs between two runs
    return files, summary


def summary_rows(out):
    with open(out / "summary.csv", newline="") as file:
        return list(csv.DictReader(file))


def test_a_batch_on_two_worker_processes_matches_one_by_one_runs_and_reports_the_failing_case(study):
    (study / "cases.toml").write_text(CASES)
    cases = batch.read_cases(study / "cases.toml")
    assert len(cases) == 8 and cases[-1].id == "broken"

    out = study / "out"
    done = subprocess.run([sys.executable, "-m", "dampmatch.batch", str(study / "cases.toml"), "--out", str(out),
                           "--workers", "2"], capture_output=True, text=True)

    assert done.returncode == 1, done.stderr
    with pytest.raises(ValueError) as refused:
        one_by_one(cases[-1])
    assert f"dampmatch.batch: broken: {refused.value}" in done.stderr
    rows = summary_rows(out)
    assert [row["case_id"] for row in rows] == [case.id for case in cases]
    assert [row["status"] for row in rows] == ["ok"] * 7 + ["failed"]
    assert rows[-1]["error"] == str(refused.value)
    assert not (out / "broken").exists()
    for case, row in zip(cases[:7], rows):
        alone = one_by_one(case)
        alone.save(study / "alone" / case.id)
        assert files_of(out / case.id) == files_of(study / "alone" / case.id), case.id
        for key in ("input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m"):
            assert float(row[key]) == alone.summary[key], (case.id, key)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        yield client


def test_a_batch_run_again_skips_the_cases_done_and_force_reruns_them(study, client):
    (study / "cases.toml").write_text(CASES)
    cases = batch.read_cases(study / "cases.toml")[:5]
    out = study / "out"

    first = batch.run(cases[:3], client, out=out)
    assert [row["status"] for row in first] == ["ok"] * 3
    written = {case.id: (out / case.id / "surface.csv").stat().st_mtime_ns for case in cases[:3]}
    shutil.rmtree(out / cases[1].id)  # as if the run had stopped before writing it

    again = batch.run(cases, client, out=out)
    assert [row["case_id"] for row in again] == [case.id for case in cases]
    assert all(row["status"] == "ok" for row in again)
    assert [row["case_id"] for row in summary_rows(out)] == [case.id for case in cases]
    for case in (cases[0], cases[2]):
        assert (out / case.id / "surface.csv").stat().st_mtime_ns == written[case.id], "rerun though done"
        assert again[cases.index(case)] == first[cases.index(case)]
    assert (out / cases[1].id / "surface.csv").exists()

    forced = batch.run(cases[:1], client, out=out, force=True)
    assert (out / cases[0].id / "surface.csv").stat().st_mtime_ns != written[cases[0].id]
    assert forced[0]["run_time_s"] != first[0]["run_time_s"]
    assert len(summary_rows(out)) == len(cases)


def test_cases_are_the_product_in_order_then_the_explicit_ones(study):
    table = {"profiles": ["soft.toml", "example"], "motions": ["burst.txt", "built-in"], "scales": [0.1],
             "case": [{"motion": {"seed": 3}, "method": "nonlinear"}]}
    cases = batch.cases_from_table(table, directory=study)
    assert [case.id for case in cases] == [
        "soft_burst_0.1g_nonlinear", "soft_builtin_0.1g_nonlinear",
        "example_burst_0.1g_nonlinear", "example_builtin_0.1g_nonlinear",
        "example_builtin-s3_asis_nonlinear"]
    assert cases[0].profile == str(study / "soft.toml") and cases[2].profile is None
    assert cases[4].motion == batch.Motion(seed=3)


@pytest.mark.parametrize("table, message", [
    ({"profile": ["a.toml"]}, "cases: profile: unknown key"),
    ({"profiles": []}, "cases: profiles is not a list of one value or more"),
    ({"profiles": ["a.toml"], "scales": [0.1, -0.2]}, r"cases: scales\[2\]: -0.2 is not a positive acceleration"),
    ({"motions": [{"file": "m.txt", "dt": 0}]}, r"cases: motions\[1\].dt: 0 is not a positive time step"),
    ({"motions": [{"file": "m.txt", "step": 0.01}]}, r"cases: motions\[1\].step: unknown key"),
    ({"case": [{"id": "../elsewhere"}]}, "case id '../elsewhere' is not a plain name"),
    ({"case": [{"id": "same"}, {"id": "same"}]}, "case id 'same' appears twice"),
    ({"case": [{"profile": "a.toml", "scale": "big"}]}, r"cases: case\[1\].scale: 'big' is not a positive"),
])
def test_cases_that_cannot_run_are_refused_naming_the_key(table, message):
    with pytest.raises(batch.CasesError, match=message):
        batch.cases_from_table(table)


def test_the_command_refuses_a_bad_cases_file_with_status_2(tmp_path):
    (tmp_path / "cases.toml").write_text('profiles = ["a.toml"]\nscale = [0.1]\n')
    done = subprocess.run([sys.executable, "-m", "dampmatch.batch", str(tmp_path / "cases.toml"), "--out",
                           str(tmp_path / "out")], capture_output=True, text=True)
    assert done.returncode == 2
    assert done.stderr.strip() == f"dampmatch.batch: {tmp_path / 'cases.toml'}: scale: unknown key " \
                                  "(known: case, library, methods, motion_type, motions, profiles, scales)"


# Dask's messages can carry code to run: a scheduler elsewhere is reached over
# TLS with both ends checked, or over plain TCP only when the user says the
# network is trusted.
@pytest.mark.parametrize("address, options, refusal", [
    ("tcp://10.0.0.5:8786", {}, "plain TCP to another machine"),
    ("10.0.0.5:8786", {}, "plain TCP to another machine"),
    ("tls://10.0.0.5:8786", {"tls_ca_file": "ca.pem"}, "TLS needs --tls-cert, --tls-key"),
    ("tcp://10.0.0.5:8786", {"tls_ca_file": "ca.pem", "tls_cert": "c.pem", "tls_key": "k.pem"}, "need a tls://"),
    ("ws://10.0.0.5:8786", {}, "takes tcp:// or tls://"),
])
def test_scheduler_addresses_that_are_refused(address, options, refusal):
    with pytest.raises(batch.SchedulerError, match=refusal):
        batch.scheduler_security(address, **options)


@pytest.mark.parametrize("address, options", [
    ("tcp://127.0.0.1:8786", {}),
    ("tcp://localhost:8786", {}),
    ("tcp://[::1]:8786", {}),
    ("tcp://10.0.0.5:8786", {"insecure": True}),
])
def test_plain_tcp_where_it_is_allowed(address, options):
    assert batch.scheduler_security(address, **options) is None


def test_tls_scheduler_requires_encryption():
    security = batch.scheduler_security("tls://10.0.0.5:8786", tls_ca_file="ca.pem", tls_cert="c.pem",
                                        tls_key="k.pem")
    assert security.require_encryption
    assert security.tls_ca_file == "ca.pem" and security.tls_client_cert == "c.pem"


def test_command_refuses_plain_tcp_elsewhere_before_connecting(tmp_path, study):
    cases = tmp_path / "cases.toml"
    cases.write_text('profiles = ["example"]\nmotions = ["built-in"]\n')
    completed = subprocess.run([sys.executable, "-m", "dampmatch.batch", str(cases), "--out", str(tmp_path / "out"),
                                "--scheduler", "tcp://10.0.0.5:8786"], capture_output=True, text=True)
    assert completed.returncode == 2
    assert "plain TCP to another machine" in completed.stderr
    assert len(completed.stderr.strip().splitlines()) == 1
