"""Batches on Dask give what one-by-one runs give, go on past a failing or
hanging case, rerun exactly the cases whose inputs changed, and leave their
output directory whole under crashes, kills, a full disk and a second
driver."""
import contextlib
import csv
import dataclasses
import errno
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

distributed = pytest.importorskip("distributed")

import dampmatch
import dampmatch.batch as batch
import dampmatch.batch_worker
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
max_frequency = 30.0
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


def batch_command(*args, env=None, timeout=300):
    return subprocess.run([sys.executable, "-m", "dampmatch.batch", *map(str, args)], capture_output=True,
                          text=True, env=env, timeout=timeout)


def one_by_one(case):
    return dampmatch.site.run(case.profile, case.motion.file, dt=case.motion.dt, method=case.method,
                              scale_pga=case.scale)


def without_case_record(name, data):
    """A file of a case's set as a run's own set has it: the marker, which
    lists the set's files, without the batch's record of the case's inputs."""
    return data.replace(b"\ncase.json\n", b"\n") if name == ".dampmatch-results" else data


def files_of(directory):
    names = [entry.relative_to(directory).as_posix() for entry in sorted(Path(directory).rglob("*")) if entry.is_file()]
    files = {name: without_case_record(name, (Path(directory) / name).read_bytes()) for name in names
             if name != "case.json"}  # the batch's record of the case's inputs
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
    assert sorted(entry.name for entry in out.iterdir() if entry.name.startswith(".")) == [".batch.lock"]
    for case, row in zip(cases[:7], rows):
        alone = one_by_one(case)
        alone.save(study / "alone" / case.id)
        assert files_of(out / case.id) == files_of(study / "alone" / case.id), case.id
        for key in ("input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m"):
            assert float(row[key]) == alone.summary[key], (case.id, key)


@pytest.fixture(scope="module")
def client():
    # In this process (its connections in memory), the HTTP pages of its
    # scheduler and workers on loopback only, on ports of their own: the
    # tests' cluster is no more reachable than a batch's.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0") as cluster, \
            distributed.Client(cluster) as client:
        assert {ip for _, ip in listening_addresses(os.getpid())} == {"127.0.0.1"}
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
    # Names of the batch's own files in its output directory.
    ({"case": [{"id": "summary.csv"}]}, "case id 'summary.csv' is the name of the batch's own summary.csv"),
    ({"case": [{"id": "Summary.CSV"}]}, "case id 'Summary.CSV' is the name of the batch's own summary.csv"),
    ({"case": [{"id": ".partial-a"}]}, "case id '.partial-a' is not a plain name"),
    ({"case": [{"id": ".batch.lock"}]}, "case id '.batch.lock' is not a plain name"),
    # Methods and values found before any case runs, not case by case.
    ({"methods": ["nonlinar"]}, r"cases: methods\[1\]: 'nonlinar' is not one of nonlinear, linear, equivalent"),
    ({"methods": ["all"]}, r"'all' is not one of .*; list the methods"),
    ({"motion_type": "inside"}, "cases: motion_type: 'inside' is not one of outcrop, within"),
    ({"complex_modulus": "kelvin"}, "cases: complex_modulus: 'kelvin' is not one of seed, kramer, udaka, dormieux"),
    ({"case": [{"method": "nonlinear", "complex_modulus": "udaka"}]},
     r"case\[1\].complex_modulus: the nonlinear method takes its damping from the model's loops"),
    ({"case": [{"method": "linear", "library": "lib.so"}]},
     r"case\[1\].library: the linear method reads the curve sets and loads no model library"),
    ({"motions": [{"seed": -1}]}, r"motions\[1\].seed: -1 is not a whole number"),
    ({"motions": [{"seed": 2 ** 64}]}, r"motions\[1\].seed: 18446744073709551616 is not a whole number from 0 to "
                                       "18446744073709551615"),
    ({"motions": [{"file": "m.txt", "units": "gal"}]}, r"motions\[1\].units: 'gal' is not one of g, m/s2, cm/s2"),
    ({"motions": [{"magnitude": 12}]}, r"motions\[1\].magnitude: 12 is not a magnitude from 3 to 9"),
    ({"motions": [{"rvt": "magnitude=6.5"}]}, "an rvt motion runs linear or equivalent-linear, not nonlinear"),
    ({"motions": [{"rvt": "magnitude=6.5"}], "methods": ["linear"], "scales": [0.1]},
     "an rvt motion is not scaled"),
    ({"motions": [{"rvt": "magnitude=6.5", "dt": 0.01}], "methods": ["linear"]}, r"motions\[1\].dt: unknown key"),

    # Lists beside [[case]] tables without profiles or motions would add a
    # case of the built-in profile and motion that nobody listed.
    ({"methods": ["linear"], "case": [{"id": "a"}]},
     r"cases: methods: beside \[\[case\]\] tables, methods alone would add cases of the built-in profile and "
     r"motion; give each \[\[case\]\] its method, or list profiles or motions too"),
    ({"scales": [0.1], "methods": ["linear"], "case": [{"id": "a"}]}, r"cases: scales: .* its scale"),
    # A case's directory, and the writer's temporaries beside it, in the
    # 255 bytes of a file name.
    ({"case": [{"id": "a" * 151}]}, r"case id 'a{59}\.\.\.' has 151 characters, more than the 150 a directory"),
    ({"realizations": 10, "case": [{"id": "a" * 149}]}, r"case id 'a{59}\.\.\.' has 152 characters"),
    # A seed beyond the generators' 64 bits is refused before any case runs.
    ({"realizations": 2, "variation_seed": 2 ** 64},
     "variation_seed 18446744073709551616 is not a whole number from 0 to 18446744073709551615"),
    ({"realizations": 2, "variation_seed": -1}, "variation_seed -1 is not a whole number from 0 to"),

    # A study's directory is named by its case's own id.
    ({"realizations": 2, "case": [{"id": "a"}, {"id": "a_r0"}]}, "study id 'a_r0' is also a case's id"),
    ({"realizations": 2, "case": [{"id": "summary.csv"}]}, "case id 'summary.csv' is the name of the batch's own"),

    # A record to compare with: its file and depth together, not beside an
    # rvt input or a study.
    ({"case": [{"at": 5}]}, r"cases: case\[1\].at: the depth of a record; give the case compare_with too"),
    ({"case": [{"compare_with": "r.txt"}]}, r"cases: case\[1\].compare_with: give the case at = DEPTH, the depth"),
    ({"case": [{"compare_with": "r.txt", "at": -1}]}, r"cases: case\[1\].at: -1 is not a depth in m"),
    ({"case": [{"compare_with": "r.txt", "at": "top"}]}, r"cases: case\[1\].at: 'top' is not a depth in m"),
    ({"case": [{"compare_with": "built-in", "at": 0}]}, r"case\[1\].compare_with: 'built-in' is not a record's file"),
    ({"case": [{"compare_with": {"seed": 2}, "at": 0}]}, r"case\[1\].compare_with: \{'seed': 2\} is not a record's"),
    ({"case": [{"compare_with": {"file": "r.txt", "units": "gal"}, "at": 0}]},
     r"case\[1\].compare_with.units: 'gal' is not one of g, m/s2, cm/s2"),
    ({"case": [{"motion": {"rvt": "magnitude=6.5"}, "method": "linear", "compare_with": "r.txt", "at": 0}]},
     "an rvt motion gives peaks, not a history to compare with a record"),
    ({"realizations": 2, "case": [{"id": "a", "compare_with": "r.txt", "at": 0}]},
     "realizations: case a compares with a record; a randomized study writes statistics"),
    # A motion's depth, its bound, the motion at the base: values checked
    # here, the depth against the profile when the case runs.
    ({"case": [{"motion_depth": -1}]}, r"cases: case\[1\].motion_depth: -1 is not a depth in m"),
    ({"case": [{"motion_depth": "top"}]}, r"cases: case\[1\].motion_depth: 'top' is not a depth in m"),
    ({"case": [{"motion_depth": 0, "max_amplification": True}]},
     r"cases: case\[1\].max_amplification: True is not a number"),
    ({"case": [{"base_motion": "inside"}]}, r"cases: case\[1\].base_motion: 'inside' is not one of outcrop, within"),
    ({"case": [{"accept_implausible": 1}]}, r"cases: case\[1\].accept_implausible: 1 is not true or false"),
    ({"case": [{"motion": {"rvt": "magnitude=6.5"}, "method": "linear", "motion_depth": 0, "base_motion": "within"}]},
     r"an rvt motion gives a spectrum, not a motion's history to write at the base \(base_motion\)"),
    ({"realizations": 2, "case": [{"id": "a", "motion_depth": 0, "method": "linear", "base_motion": "outcrop"}]},
     "realizations: case a gives base_motion; a randomized study writes statistics, not one motion at the base"),
    # A comparison of libraries: two or more, of the nonlinear method, not
    # beside a library or a study.
    ({"case": [{"compare_libraries": "mkz,gqh"}]}, r"case\[1\].compare_libraries: 'mkz,gqh' is not a list of"),
    ({"case": [{"compare_libraries": ["mkz"]}]}, r"case\[1\].compare_libraries mkz: give two libraries or more"),
    ({"case": [{"compare_libraries": ["mkz", "mkz"]}]}, "mkz is the second library called mkz"),
    ({"case": [{"compare_libraries": ["mkz", 3]}]}, r"case\[1\].compare_libraries\[2\]: 3 is not a text"),
    ({"case": [{"compare_libraries": ["mkz", "gqh"], "library": "default"}]},
     r"case\[1\].library: compare_libraries names every library of the case"),
    ({"case": [{"compare_libraries": ["mkz", "gqh"], "method": "linear"}]},
     r"case\[1\].compare_libraries: runs the nonlinear method through each library, not the linear method"),
    ({"realizations": 2, "case": [{"id": "a", "compare_libraries": ["mkz", "gqh"]}]},
     "realizations: case a compares libraries; a randomized study runs one library"),
])
def test_cases_that_cannot_run_are_refused_naming_the_key(table, message):
    with pytest.raises(batch.CasesError, match=message):
        batch.cases_from_table(table)


@pytest.mark.parametrize("text, message", [
    ('profiles = ["a.toml"]\nscale = [0.1]\n',
     "scale: unknown key (known: case, complex_modulus, library, methods, motion_type, motions, profiles, realizations, scales, variation_seed)"),
    ('methods = ["linear", "nonlinar"]\n', "methods[2]: 'nonlinar' is not one of nonlinear, linear, equivalent-linear, frequency-dependent"),
])
def test_the_command_refuses_a_bad_cases_file_before_any_case_runs_with_status_2(tmp_path, text, message):
    (tmp_path / "cases.toml").write_text(text)
    done = batch_command(tmp_path / "cases.toml", "--out", tmp_path / "out")
    assert done.returncode == 2
    assert done.stderr.strip() == f"dampmatch.batch: {tmp_path / 'cases.toml'}: {message}"
    assert not (tmp_path / "out").exists()


# What took the driver's memory (tomllib is quadratic in a key's parts) or its
# stack, each as CASES.toml and as a profile it names: one line, the profile
# reader's own, status 2, before any case runs.
@pytest.mark.parametrize("text, message", [
    ("a" + ".a" * 99999 + " = 1\n", "{file}:1: 'a.a.a.a.a.a.a.a.a.a.a.a....' is a key of more than 32 dotted parts"),
    ("x = 1\n[" + "a." * 39999 + "a]\n",
     "{file}:2: 'a.a.a.a.a.a.a.a.a.a.a.a....' is a key of more than 32 dotted parts"),
    ("x = [\n" + "[" * 5000 + "]" * 5000 + "]\n",
     "{file}:2: '[[[[[[[[[[[[[[[[[[[[[[[[...' nests arrays and inline tables more than 32 deep"),
    ("x = " + "{a=" * 5000 + "1" + "}" * 5000 + "\n",
     "{file}:1: 'x = {{a={{a={{a={{a={{a={{a={{a...' nests arrays and inline tables more than 32 deep"),
    ("# " + "x" * (16 << 20) + "\n", "{file}: is larger than 16 MiB, too large for a {kind}"),
    # Brackets and dots past the bounds inside strings and comments only, then
    # a key of 33 parts: the lines are counted through the strings.
    ('x = "' + "[a." * 40 + '" # ' + "{a." * 40 + "\n# '''\ny = '" + ".[" * 40 + "'\n"
     + 'z = """\\"""\n' + "[." * 40 + '""""" \n' + "w = '''\n" + "{." * 40 + "''''\n" + "a" + ".a" * 32 + " = 1\n",
     "{file}:8: 'a.a.a.a.a.a.a.a.a.a.a.a....' is a key of more than 32 dotted parts"),
], ids=["key-of-100000-parts", "header-of-40000-parts", "arrays-5000-deep", "inline-tables-5000-deep", "17-MB",
        "outside-strings-and-comments-only"])
@pytest.mark.parametrize("place", ["cases", "profile"])
def test_a_toml_file_past_the_bounds_is_one_line_and_status_2(tmp_path, capsys, text, message, place):
    hostile = tmp_path / ("cases.toml" if place == "cases" else "hostile.toml")
    hostile.write_text(text)
    if place == "profile":
        (tmp_path / "cases.toml").write_text('profiles = ["hostile.toml"]\nmethods = ["linear"]\n')
    expected = message.format(file=hostile, kind="cases file" if place == "cases" else "profile file")
    if place == "profile":
        with pytest.raises(ValueError) as refused:
            dampmatch.site.run(hostile, method="linear")
        assert str(refused.value) == expected  # the profile reader's line
    assert batch.main([str(tmp_path / "cases.toml"), "--out", str(tmp_path / "out")]) == 2
    captured = capsys.readouterr()
    assert captured.err == f"dampmatch.batch: {expected}\n" and not captured.out
    assert not (tmp_path / "out" / "summary.csv").exists()


@pytest.mark.parametrize("text, message", [
    ("a" + ".a" * 31 + " = 1\n", "a: unknown key"),
    ("profiles = " + "[" * 32 + '"a.toml"' + "]" * 32 + "\n", r"profiles\[1\]: \[\[\[.* is not a text"),
])
def test_a_cases_file_at_the_bounds_reads_on_to_its_own_messages(tmp_path, text, message):
    (tmp_path / "cases.toml").write_text(text)
    with pytest.raises(batch.CasesError, match=message):
        batch.read_cases(tmp_path / "cases.toml")


def test_long_file_names_make_ids_shortened_apart_that_a_batch_writes_and_finds_again(study, client):
    # 239 characters, legal names, the same but for their last.
    names = ["s" * 233 + f"{k}.toml" for k in (1, 2)]
    for name in names:
        shutil.copy(study / "soft.toml", study / name)
    table = {"profiles": names, "motions": ["burst.txt"], "methods": ["linear"]}
    cases = batch.cases_from_table(table, directory=study)
    ids = [case.id for case in cases]
    assert len(set(ids)) == 2 and all(len(case_id) == batch.MAX_ID_CHARS for case_id in ids)
    assert ids == [case.id for case in batch.cases_from_table(table, directory=study)]
    # Room for the realizations' suffix, whatever their number.
    studies = batch.cases_from_table({**table, "realizations": 12}, directory=study)
    assert max(len(case.id) for case in studies) == batch.MAX_ID_CHARS
    assert len({case.study for case in studies}) == 2

    first = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in first] == ["ok", "ok"]
    assert sorted(entry.name for entry in (study / "out").iterdir() if entry.is_dir()) == sorted(ids)
    again = batch.run(batch.cases_from_table(table, directory=study), client, out=study / "out")
    assert [row["run_time_s"] for row in again] == [row["run_time_s"] for row in first]  # found done, not rerun


def test_the_command_refuses_an_output_directory_it_cannot_make_with_status_2(tmp_path):
    (tmp_path / "cases.toml").write_text('methods = ["linear"]\n')
    (tmp_path / "file").write_text("")
    done = batch_command(tmp_path / "cases.toml", "--out", tmp_path / "file" / "out")
    assert done.returncode == 2
    assert done.stderr == f"dampmatch.batch: --out {tmp_path / 'file' / 'out'}: cannot be made (Not a directory)\n"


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


# What decides a case's result, edited one at a time: each edit reruns exactly
# the cases it touches. soft.toml names a curve file; stiff.toml the built-in
# curves; "soft-within" is the one case whose option is edited.
CONTENT_CASES = """\
profiles = ["soft.toml", "stiff.toml"]
motions = ["burst.txt"]
scales = [0.05, 0.1]
methods = ["linear"]

[[case]]
id = "soft-deep"
profile = "soft.toml"
motion = "burst.txt"
scale = 0.1
method = "nonlinear"
motion_type = "outcrop"
"""
SOFT = ["soft_burst_0.05g_linear", "soft_burst_0.1g_linear", "soft-deep"]
STIFF = ["stiff_burst_0.05g_linear", "stiff_burst_0.1g_linear"]


def edit(path, old, new):
    text = path.read_text()
    assert old in text, (path, old)
    path.write_text(text.replace(old, new, 1))


CONTENT_EDITS = [
    ("a profile's vs", lambda d: edit(d / "stiff.toml", "vs = 300.0", "vs = 250.0"), STIFF),
    ("a curve file's damping", lambda d: edit(d / "soft.csv", "0.0001,1,0.6", "0.0001,1,0.55"), SOFT),
    ("a case's motion type", lambda d: edit(d / "cases.toml", 'motion_type = "outcrop"', 'motion_type = "within"'),
     ["soft-deep"]),
    ("an explicit case's scale", lambda d: edit(d / "cases.toml", "scale = 0.1\n", "scale = 0.2\n"), ["soft-deep"]),
    ("the motion file", lambda d: edit(d / "burst.txt", "0.01 ", "0.0100 "), SOFT + STIFF),
]


def case_directories(out):
    """Each case directory's inode: a case written again is a new directory."""
    return {entry.name: entry.stat().st_ino for entry in out.iterdir() if entry.is_dir()}


def test_an_edited_profile_curve_file_option_or_motion_reruns_exactly_the_cases_it_decides(study):
    shutil.copy(Path(__file__).parents[2] / "examples" / "curves.csv", study / "soft.csv")
    edit(study / "soft.toml", 'curves = "example"', 'curves = { file = "soft.csv" }')
    (study / "cases.toml").write_text(CONTENT_CASES)
    out = study / "out"
    first = batch_command(study / "cases.toml", "--out", out, "--workers", "2")
    assert first.returncode == 0, first.stderr
    unchanged = batch_command(study / "cases.toml", "--out", out, "--workers", "2")
    assert "5 cases: 5 done (5 of them before), 0 failed, 0 timed out; summary in" in unchanged.stdout

    for what, make_edit, touched in CONTENT_EDITS:
        before = case_directories(out)
        make_edit(study)
        again = batch_command(study / "cases.toml", "--out", out, "--workers", "2")
        assert again.returncode == 0, (what, again.stderr)
        assert f"5 done ({5 - len(touched)} of them before), 0 failed, 0 timed out; " \
               f"{len(touched)} rerun because their inputs changed;" in again.stdout, (what, again.stdout)
        after = case_directories(out)
        assert sorted(case_id for case_id in before if after[case_id] != before[case_id]) == sorted(touched), what
        rows = {row["case_id"]: row for row in summary_rows(out)}
        for case_id in rows:
            record = json.loads((out / case_id / "case.json").read_text())
            assert record["key"] == rows[case_id]["key"], (what, case_id)

    # The results are those of the edited inputs.
    cases = {case.id: case for case in batch.read_cases(study / "cases.toml")}
    assert cases["soft-deep"].motion_type == "within" and cases["soft-deep"].scale == 0.2
    alone = dampmatch.site.run(str(study / "soft.toml"), str(study / "burst.txt"), scale_pga=0.2,
                               motion_type="within")
    assert float(rows["soft-deep"]["surface_pga_g"]) == alone.summary["surface_pga_g"]
    assert float(rows["stiff_burst_0.1g_linear"]["surface_pga_g"]) == one_by_one(
        cases["stiff_burst_0.1g_linear"]).summary["surface_pga_g"]


def test_a_case_recorded_as_failed_runs_again_though_an_earlier_run_left_its_directory(study, client):
    (study / "cases.toml").write_text(CASES)
    cases = batch.read_cases(study / "cases.toml")[:2]
    out = study / "out"
    batch.run(cases, client, out=out)
    rows = summary_rows(out)
    rows[0].update(status="failed", error="the run before")
    with open(out / "summary.csv", "w", newline="") as file:
        writer = csv.DictWriter(file, batch.SUMMARY_COLUMNS)
        writer.writeheader()
        writer.writerows(rows)
    before = case_directories(out)

    again = batch.run(cases, client, out=out)

    assert [row["status"] for row in again] == ["ok", "ok"], again
    after = case_directories(out)
    assert after[cases[0].id] != before[cases[0].id], "a failed case taken as done"
    assert after[cases[1].id] == before[cases[1].id]


def test_a_model_library_goes_to_the_nonlinear_cases_only(study, client):
    library = os.environ.get("COUNTING_MODEL")
    if not library:
        pytest.skip("COUNTING_MODEL (the test model library) not set")
    table = {"profiles": ["soft.toml"], "motions": ["burst.txt"], "scales": [0.1], "library": library}
    out = study / "out"
    linear_only = batch.run(batch.cases_from_table(dict(table, methods=["linear"]), directory=study), client,
                            out=out)
    assert [row["status"] for row in linear_only] == ["ok"], linear_only[0]["error"]

    both = batch.cases_from_table(dict(table, methods=["nonlinear", "equivalent-linear"]), directory=study)
    assert [case.library for case in both] == [library, None]
    rows = batch.run(both, client, out=out)
    assert [row["status"] for row in rows] == ["ok", "ok"], [row["error"] for row in rows]
    assert json.loads((out / both[0].id / "summary.json").read_text())["inputs"]["library"] == library


def test_rvt_cases_give_what_one_by_one_rvt_runs_give_and_their_fas_file_is_part_of_their_key(study, client):
    (study / "fas.csv").write_text("0.1,0.001\n1,0.02\n10,0.01\n50,0.0005\n")
    table = {"profiles": ["soft.toml"], "methods": ["linear", "equivalent-linear"],
             "motions": [{"rvt": {"magnitude": 6.5, "distance": 20}}, {"rvt": "fas=fas.csv,duration=6"}]}
    cases = batch.cases_from_table(table, directory=study)
    assert [case.id for case in cases] == ["soft_rvt-magnitude6.5-distance20_asis_linear",
                                           "soft_rvt-magnitude6.5-distance20_asis_equivalent-linear",
                                           "soft_rvt-fasfas-duration6_asis_linear",
                                           "soft_rvt-fasfas-duration6_asis_equivalent-linear"]
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok"] * 4, [row["error"] for row in rows]
    alone = dampmatch.site.run(cases[3].profile, rvt=cases[3].motion.rvt, method="equivalent-linear")
    assert rows[3]["surface_pga_g"] == alone.surface_pga_g
    assert (study / "out" / cases[3].id / "fas.csv").exists()
    key = batch.case_key(batch.case_inputs(cases[3]))
    (study / "fas.csv").write_text("0.1,0.001\n1,0.03\n10,0.01\n50,0.0005\n")
    assert batch.case_key(batch.case_inputs(cases[3])) != key
    # A duration model or a point-source parameter is part of the case and of its key.
    chosen = batch.cases_from_table(dict(table, motions=[{"rvt": {"magnitude": 6.5, "distance": 20, "kappa": 0.02,
                                                                   "site_duration": "wang-rathje-2018"}}]),
                                    directory=study)
    assert chosen[0].id == "soft_rvt-magnitude6.5-distance20-kappa0.02-site_durationwang-rathje-2018_asis_linear"
    assert batch.case_key(batch.case_inputs(chosen[0])) != batch.case_key(batch.case_inputs(cases[0]))


def test_a_profile_with_an_rvt_table_runs_its_rvt_cases_and_refuses_a_motion(study, client):
    (study / "rvt.toml").write_text((study / "soft.toml").read_text() + "\n[rvt]\nmagnitude = 6\ndistance = 15\n")
    with pytest.raises(batch.CasesError, match=re.escape("profile " + str(study / "rvt.toml") + " has an [rvt] table, "
                                                         "which makes its runs RVT runs; give the case motion = "
                                                         "{ rvt = {} }")):
        batch.cases_from_table({"profiles": ["rvt.toml"], "motions": ["burst.txt"], "methods": ["linear"]},
                               directory=study)
    cases = batch.cases_from_table({"profiles": ["rvt.toml"], "motions": [{"rvt": {}}, {"rvt": {"magnitude": 7}}],
                                    "methods": ["linear"]}, directory=study)
    assert [case.id for case in cases] == ["rvt_rvt_asis_linear", "rvt_rvt-magnitude7_asis_linear"]
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok", "ok"], [row["error"] for row in rows]
    assert rows[0]["surface_pga_g"] == dampmatch.site.run(study / "rvt.toml", method="linear").surface_pga_g
    assert rows[1]["surface_pga_g"] == dampmatch.site.run(study / "soft.toml", rvt="magnitude=7,distance=15",
                                                          method="linear").surface_pga_g


def test_a_motion_in_other_units_is_read_in_them_and_its_units_are_part_of_its_key(study, client):
    gal = [f"{float(t)!r} {980.665 * float(a)!r}" for t, a in
           (line.split() for line in (study / "burst.txt").read_text().splitlines())]
    (study / "burst-gal.txt").write_text("\n".join(gal) + "\n")
    table = {"profiles": ["soft.toml"], "motions": ["burst.txt", {"file": "burst-gal.txt", "units": "cm/s2"}],
             "methods": ["linear"]}
    cases = batch.cases_from_table(table, directory=study)
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok", "ok"], [row["error"] for row in rows]
    assert rows[1]["input_pga_g"] == pytest.approx(rows[0]["input_pga_g"], rel=1e-15)
    assert rows[1]["surface_pga_g"] == pytest.approx(rows[0]["surface_pga_g"], rel=1e-12)
    in_m = batch.Motion(file=cases[1].motion.file, units="m/s2")
    assert batch.case_key(batch.case_inputs(cases[1])) != batch.case_key(
        batch.case_inputs(dataclasses.replace(cases[1], motion=in_m)))


def test_a_case_compared_with_a_record_writes_what_a_run_alone_writes_and_the_record_is_part_of_its_key(
        study, client):
    # The record: a linear run's own surface, long enough to be compared.
    surface = dampmatch.site.run(str(study / "soft.toml"), method="linear")
    (study / "sensor.txt").write_text(
        "".join(f"{t!r} {a!r}\n" for t, a in zip(surface.time_s, surface.surface_accel_g)))
    table = {"case": [{"profile": "soft.toml", "method": "linear", "compare_with": "sensor.txt", "at": -0.0},
                      {"id": "below", "profile": "soft.toml", "method": "linear",
                       "compare_with": {"file": "sensor.txt", "units": "g"}, "at": 500}]}
    cases = batch.cases_from_table(table, directory=study)
    assert cases[0].id == "soft_builtin_asis_linear_sensor-at0m"
    assert cases[0].record == batch.Record(file=str(study / "sensor.txt"), at=0.0)
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok", "failed"], rows[0]["error"]
    assert rows[1]["error"] == "at: 500 m is not a depth in the profile (0 to 10 m, the base)"
    alone = dampmatch.site.run(str(study / "soft.toml"), method="linear", compare_with=study / "sensor.txt", at=0)
    alone.save(study / "alone")
    files, summary = files_of(study / "out" / cases[0].id)
    assert (files, summary) == files_of(study / "alone")
    assert {"record_histories.csv", "record_spectra.csv", "record_fourier.csv", "record_scores.csv",
            "depths/0m.csv"} <= set(files)
    assert summary["record_comparison"]["goodness_of_fit"]["overall"] == pytest.approx(10, abs=1e-9)

    key = batch.case_key(batch.case_inputs(cases[0]))
    deeper = dataclasses.replace(cases[0], record=dataclasses.replace(cases[0].record, at=5.0))
    assert batch.case_key(batch.case_inputs(deeper)) != key
    # Cases without a record keep the keys they had.
    assert "record" not in batch.case_inputs(dataclasses.replace(cases[0], record=None))
    edit(study / "sensor.txt", "0.0 ", "0.00 ")
    assert batch.case_key(batch.case_inputs(cases[0])) != key


def test_a_motion_at_depth_and_its_deconvolution_write_what_runs_alone_write_and_are_part_of_the_key(
        study, client):
    # kg/m³ for kN/m³: run only when accepted.
    (study / "heavy.toml").write_text(PROFILE.format(title="heavy", thickness=10.0, vs=150.0)
                                     .replace("unit_weight = 18.0", "unit_weight = 1800.0"))
    table = {"case": [{"profile": "soft.toml", "motion": "burst.txt", "method": "linear", "motion_type": "within",
                       "motion_depth": 4.5},
                      {"profile": "soft.toml", "motion": "burst.txt", "method": "equivalent-linear",
                       "motion_type": "within", "motion_depth": -0.0, "max_amplification": 20,
                       "base_motion": "outcrop"},
                      {"id": "below", "profile": "soft.toml", "method": "linear", "motion_depth": 50},
                      {"profile": "soft.toml", "motion": "burst.txt", "method": "nonlinear", "motion_type": "within",
                       "motion_depth": 4.5},
                      {"profile": "soft.toml", "motion": {"rvt": "magnitude=6.5,distance=20"}, "method": "linear",
                       "motion_type": "within", "motion_depth": 4.5},
                      {"id": "heavy", "profile": "heavy.toml", "method": "linear", "accept_implausible": True},
                      {"id": "heavy-refused", "profile": "heavy.toml", "method": "linear"}]}
    cases = batch.cases_from_table(table, directory=study)
    assert [case.id for case in cases[:2]] == ["soft_burst_asis_linear_depth4.5m",
                                               "soft_burst_asis_equivalent-linear_depth0m_base-outcrop"]
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok", "ok", "failed", "ok", "ok", "ok", "failed"], \
        [row["error"] for row in rows]
    assert rows[2]["error"] == "motion_depth: 50 m is not a depth in the profile (0 to 10 m, the base)"
    assert "accept_implausible=True" in rows[6]["error"]
    runs = {0: {"motion_depth": 4.5}, 1: {"motion_depth": 0.0, "max_amplification": 20.0, "base_motion": "outcrop"},
            3: {"motion_depth": 4.5}}
    for index, given in runs.items():
        case = cases[index]
        alone = dampmatch.site.run(case.profile, case.motion.file, method=case.method, motion_type="within", **given)
        alone.save(study / case.id)
        assert files_of(study / "out" / case.id) == files_of(study / case.id), case.id
    assert "base_motion.csv" in files_of(study / "out" / cases[1].id)[0]
    alone = dampmatch.site.run(cases[4].profile, rvt="magnitude=6.5,distance=20", method="linear",
                               motion_type="within", motion_depth=4.5)
    alone.save(study / cases[4].id)
    assert files_of(study / "out" / cases[4].id) == files_of(study / cases[4].id)
    alone = dampmatch.site.run(cases[5].profile, method="linear", accept_implausible=True)
    assert float(rows[5]["surface_pga_g"]) == alone.summary["surface_pga_g"]

    # Left out of the key where not given, so that earlier batches' keys
    # stay; each changes it when given.
    plain = dataclasses.replace(cases[1], motion_depth=None, max_amplification=None, base_motion=None)
    assert not {"motion_depth", "max_amplification", "base_motion", "accept_implausible"} & set(
        batch.case_inputs(plain))
    key = batch.case_key(batch.case_inputs(plain))
    for change in ({"motion_depth": 0.0}, {"max_amplification": 20.0}, {"base_motion": "outcrop"},
                   {"accept_implausible": True}):
        assert batch.case_key(batch.case_inputs(dataclasses.replace(plain, **change))) != key, change
    assert batch.case_key(batch.case_inputs(dataclasses.replace(plain, accept_implausible=False))) == key


def test_a_complex_modulus_goes_to_the_frequency_domain_cases_and_is_part_of_their_key(study, client):
    table = {"profiles": ["soft.toml"], "motions": ["burst.txt"], "methods": ["nonlinear", "linear"],
             "complex_modulus": "udaka",
             "case": [{"id": "kramer", "profile": "soft.toml", "motion": "burst.txt", "method": "linear",
                       "complex_modulus": "kramer"},
                      {"id": "rvt", "profile": "soft.toml", "motion": {"rvt": "magnitude=6.5,distance=20"},
                       "method": "linear"}]}
    cases = batch.cases_from_table(table, directory=study)
    assert [case.complex_modulus for case in cases] == [None, "udaka", "kramer", "udaka"]
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok"] * 4, [row["error"] for row in rows]
    for row, case in zip(rows[1:3], cases[1:3]):
        alone = dampmatch.site.run(case.profile, case.motion.file, method="linear",
                                   complex_modulus=case.complex_modulus)
        assert float(row["surface_pga_g"]) == alone.summary["surface_pga_g"], case.id
    assert float(rows[1]["surface_pga_g"]) != float(rows[2]["surface_pga_g"])
    alone = dampmatch.site.run(cases[3].profile, rvt=cases[3].motion.rvt, method="linear", complex_modulus="udaka")
    assert float(rows[3]["surface_pga_g"]) == alone.surface_pga_g
    # Left out of the key where not given, so that earlier batches' keys stay.
    assert "complex_modulus" not in batch.case_inputs(cases[0])
    seed = dataclasses.replace(cases[1], complex_modulus="seed")
    assert batch.case_key(batch.case_inputs(cases[1])) != batch.case_key(batch.case_inputs(seed))


def test_a_summary_that_cannot_be_written_stops_the_batch_and_leaves_the_previous_one_whole(study, client,
                                                                                             monkeypatch):
    (study / "cases.toml").write_text(CASES)
    cases = batch.read_cases(study / "cases.toml")[:3]
    out = study / "out"
    batch.run(cases[:1], client, out=out)
    before = (out / "summary.csv").read_bytes()

    def full_disk(path, data):
        with open(path, "wb") as file:
            file.write(data[:len(data) // 2])  # what reached the disk before it filled
        raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

    monkeypatch.setattr("dampmatch.batch_output._write_synced", full_disk)
    with pytest.raises(batch.OutputError) as raised:
        batch.run(cases, client, out=out)
    assert raised.value.strerror == f"{out / '.partial-summary.csv'}: cannot be written (No space left on device)"
    assert (raised.value.cases_done, raised.value.cases) == (1, 3)
    assert (out / "summary.csv").read_bytes() == before
    assert not [entry.name for entry in out.iterdir() if entry.name.startswith(".partial")]

    monkeypatch.undo()
    assert [row["status"] for row in batch.run(cases, client, out=out)] == ["ok"] * 3


def test_a_motion_that_is_a_pipe_is_not_read_for_the_key_and_its_case_runs_every_time(study):
    os.mkfifo(study / "pipe.txt")  # with no writer: opening it to read would wait for ever
    (study / "cases.toml").write_text('[[case]]\nid = "piped"\nmotion = "pipe.txt"\nmethod = "linear"\n')
    cases = batch.read_cases(study / "cases.toml")
    keys = {batch.case_key(batch.case_inputs(cases[0])) for _ in range(2)}
    assert len(keys) == 2  # never taken as done
    done = batch_command(study / "cases.toml", "--out", study / "out", "--workers", "1", timeout=60)
    assert done.returncode == 1
    assert summary_rows(study / "out")[0]["status"] == "failed"


def test_a_row_cut_short_is_dropped_with_a_warning_and_its_case_runs_again(study, client):
    (study / "cases.toml").write_text(CASES)
    cases = batch.read_cases(study / "cases.toml")[:3]
    out = study / "out"
    batch.run(cases, client, out=out)
    text = (out / "summary.csv").read_text()
    lines = text.splitlines(keepends=True)
    # As a crash mid-append leaves it: the last row stops inside its key.
    (out / "summary.csv").write_text("".join(lines[:3]) + lines[3][:-20])
    before = case_directories(out)

    with pytest.warns(UserWarning, match=r"summary.csv:4: a row that does not parse \(cut short\?\); dropped"):
        again = batch.run(cases, client, out=out)

    assert [row["status"] for row in again] == ["ok"] * 3
    after = case_directories(out)
    assert [case.id for case in cases if after[case.id] != before[case.id]] == [cases[2].id]
    assert [row["case_id"] for row in summary_rows(out)] == [case.id for case in cases]


# A case that hangs: a nonlinear case through the test model library, each of
# whose stress updates sleeps for an hour.
HANG_CASES = """\
profiles = ["soft.toml", "stiff.toml"]
motions = ["burst.txt"]
scales = [0.1]
methods = ["linear"]

[[case]]
id = "hangs"
profile = "soft.toml"
motion = "burst.txt"
method = "nonlinear"
library = "{library}"
"""


@pytest.fixture
def hanging_study(study):
    library = os.environ.get("COUNTING_MODEL")
    if not library:
        pytest.skip("COUNTING_MODEL (the test model library) not set")
    (study / "cases.toml").write_text(HANG_CASES.format(library=library))
    return study


def hanging_env():
    return dict(os.environ, COUNTING_MODEL_SLEEP_S="3600")


def start_batch(study, *options):
    """The command in a session of its own, as from a terminal; returns once
    the two quick cases are recorded, so that the one that hangs is running."""
    driver = subprocess.Popen([sys.executable, "-m", "dampmatch.batch", str(study / "cases.toml"), "--out",
                               str(study / "out"), "--workers", "2", *options], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=hanging_env(), start_new_session=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if (study / "out" / "summary.csv").exists() and len(summary_rows(study / "out")) == 2:
            return driver
        assert driver.poll() is None, driver.communicate()
        time.sleep(0.1)
    os.killpg(driver.pid, signal.SIGKILL)
    pytest.fail("the quick cases did not end within a minute")


def listening_addresses(pid):
    psutil = pytest.importorskip("psutil")
    driver = psutil.Process(pid)
    addresses = set()
    for process in [driver, *driver.children(recursive=True)]:
        for connection in process.connections(kind="inet"):
            if connection.status == psutil.CONN_LISTEN:
                addresses.add((process.pid, connection.laddr.ip))
    return addresses


def test_a_running_batch_listens_on_loopback_only_holds_its_directory_and_ends_on_ctrl_c(hanging_study):
    driver = start_batch(hanging_study)
    try:
        listening = listening_addresses(driver.pid)
        # The scheduler and the nannies in the driver, and each worker process.
        assert len({pid for pid, _ in listening}) == 3, listening
        assert {ip for _, ip in listening} == {"127.0.0.1"}, listening

        second = batch_command(hanging_study / "cases.toml", "--out", hanging_study / "out", "--workers", "1")
        assert second.returncode == 2
        assert second.stderr == f"dampmatch.batch: {hanging_study / 'out'}: another batch is writing it " \
                                f"(process {driver.pid}); wait for it to end or choose another output directory\n"
        assert second.stdout == ""
    finally:
        os.killpg(driver.pid, signal.SIGINT)  # Ctrl-C at the terminal: the whole process group
    out, err = driver.communicate(timeout=60)
    assert driver.returncode == 130
    assert err == "interrupted: 2 of 3 cases done; run again to resume\n"
    assert out == ""
    assert [row["status"] for row in summary_rows(hanging_study / "out")] == ["ok", "ok"]
    assert not [entry.name for entry in (hanging_study / "out").iterdir() if entry.name.startswith(".partial")]


def test_a_hanging_case_times_out_while_the_others_finish_after_a_killed_driver(hanging_study):
    out = hanging_study / "out"
    killed = start_batch(hanging_study)
    os.killpg(killed.pid, signal.SIGKILL)  # its lock and workers die with it
    killed.communicate()

    resumed = subprocess.run([sys.executable, "-m", "dampmatch.batch", str(hanging_study / "cases.toml"), "--out",
                              str(out), "--workers", "1", "--case-timeout", "1.5"], capture_output=True, text=True,
                             env=hanging_env(), timeout=120)

    assert resumed.returncode == 1, resumed.stderr
    assert resumed.stderr == "dampmatch.batch: hangs: still running after 1.5 s (--case-timeout); " \
                             "its worker was restarted\n"
    assert "3 cases: 2 done (2 of them before), 0 failed, 1 timed out;" in resumed.stdout
    rows = summary_rows(out)
    assert [(row["case_id"], row["status"]) for row in rows] == [
        ("soft_burst_0.1g_linear", "ok"), ("stiff_burst_0.1g_linear", "ok"), ("hangs", "timed out")]
    assert float(rows[2]["run_time_s"]) >= 1.5
    assert not (out / "hangs").exists()
    assert not [entry.name for entry in out.iterdir() if entry.name.startswith(".partial")]


def test_a_driver_killed_while_its_writers_run_leaves_only_whole_sets_counted_and_resumes_to_a_clean_runs_bytes(
        study, client):
    scales = ", ".join(f"{0.01 * k:.2f}" for k in range(1, 61))
    (study / "cases.toml").write_text(f'profiles = ["soft.toml", "stiff.toml"]\nmotions = ["burst.txt"]\n'
                                      f'scales = [{scales}]\nmethods = ["linear"]\n')
    clean = batch.run(study / "cases.toml", client, out=study / "clean")
    out = study / "out"
    driver = subprocess.Popen([sys.executable, "-m", "dampmatch.batch", str(study / "cases.toml"), "--out", str(out),
                               "--workers", "2"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    # Killed once some sets are in place, with others being written and
    # rows not yet recorded.
    deadline = time.monotonic() + 120
    while driver.poll() is None and time.monotonic() < deadline:
        if out.is_dir() and sum(1 for entry in out.iterdir() if entry.name.endswith("g_linear")) >= 20:
            break
        time.sleep(0.005)
    os.killpg(driver.pid, signal.SIGKILL)
    driver.wait()

    counted = [row for row in summary_rows(out) if row["status"] == "ok"] if (out / "summary.csv").exists() else []
    for row in counted:  # whole: its record's key and every file its marker lists
        assert json.loads((out / row["case_id"] / "case.json").read_text())["key"] == row["key"]
        listing = (out / row["case_id"] / ".dampmatch-results").read_text().split("are the run's:\n")[1]
        assert all((out / row["case_id"] / name).is_file() for name in listing.split())
    resumed = batch_command(study / "cases.toml", "--out", out, "--workers", "2")
    assert resumed.returncode == 0, resumed.stderr
    assert f"120 cases: 120 done ({len(counted)} of them before)" in resumed.stdout
    without_time = lambda rows: [dict(row, run_time_s="") for row in rows]
    assert without_time(summary_rows(out)) == without_time(summary_rows(study / "clean"))
    for row in clean:
        assert files_of(out / row["case_id"]) == files_of(study / "clean" / row["case_id"])
    assert not [entry.name for entry in out.iterdir() if entry.name.startswith(".") and entry.name != ".batch.lock"]


WARNING_PROFILE = PROFILE.replace('curves = "example"', 'curves = {{ file = "damping_decreasing.csv" }}')


def test_a_clean_run_prints_its_summary_line_and_each_warning_once_as_case_and_text(study, fixture_file):
    shutil.copy(fixture_file("damping_decreasing.csv"), study)
    (study / "warns.toml").write_text(WARNING_PROFILE.format(title="warns", thickness=10.0, vs=150.0))
    (study / "cases.toml").write_text('profiles = ["warns.toml"]\nmotions = ["burst.txt"]\nscales = [0.05, 0.1]\n'
                                      'methods = ["linear", "nonlinear"]\n')
    done = batch_command(study / "cases.toml", "--out", study / "out", "--workers", "2")
    assert done.returncode == 0, done.stderr
    lines = done.stderr.splitlines()
    assert len(lines) == 1, done.stderr  # no log line, no traceback, the warning once for four cases
    case_id, _, text = lines[0].partition(": ")
    assert case_id in {row["case_id"] for row in summary_rows(study / "out")}
    assert text == f"{study / 'warns.toml'}: layer 1 (soft): curves: {study / 'damping_decreasing.csv'}:15: " \
                   "warning: row 14: damping 16 % is below the damping of row 13 (16.4 %)"
    assert done.stdout == f"4 cases: 4 done (0 of them before), 0 failed, 0 timed out; " \
                          f"summary in {study / 'out' / 'summary.csv'}\n"


def can_mount_tmpfs(directory):
    try:
        return subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                               f"mount -t tmpfs -o size=64k tmpfs '{directory}'"],
                              capture_output=True, timeout=30).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


FULL_DISK_SCRIPT = """\
mount -t tmpfs -o size=512k tmpfs "$OUT" || exit 99
"$PYTHON" -m dampmatch.batch first.toml --out "$OUT" --workers 1 > first.out 2>&1; echo $? > first.status
dd if=/dev/zero of="$OUT/filler" bs=1k 2> /dev/null
"$PYTHON" -m dampmatch.batch second.toml --out "$OUT" --workers 1 > full.out 2> full.err; echo $? > full.status
ls -A "$OUT" > full.listing
cp "$OUT/summary.csv" full.summary.csv
rm "$OUT/filler"
"$PYTHON" -m dampmatch.batch second.toml --out "$OUT" --workers 1 > again.out 2>&1; echo $? > again.status
"""


def test_a_full_disk_stops_the_batch_with_one_line_and_status_3_leaving_the_last_whole_state(study):
    out = study / "out"
    out.mkdir()
    if not can_mount_tmpfs(out):
        pytest.skip("no tmpfs can be mounted here (user namespaces unavailable)")
    (study / "first.toml").write_text('profiles = ["soft.toml"]\nmotions = ["burst.txt"]\nscales = [0.05, 0.1]\n'
                                      'methods = ["linear"]\n')
    (study / "second.toml").write_text('profiles = ["soft.toml", "stiff.toml"]\nmotions = ["burst.txt"]\n'
                                       'scales = [0.05, 0.1]\nmethods = ["linear"]\n')
    done = subprocess.run(["unshare", "--user", "--map-root-user", "--mount", "sh", "-c", FULL_DISK_SCRIPT],
                          cwd=study, env=dict(os.environ, OUT=str(out), PYTHON=sys.executable), timeout=300)
    assert done.returncode == 0
    status = lambda name: int((study / f"{name}.status").read_text())
    assert status("first") == 0, (study / "first.out").read_text()

    assert status("full") == 3
    assert (study / "full.out").read_text() == ""
    error = (study / "full.err").read_text()
    assert len(error.splitlines()) == 1, error
    assert error.startswith(f"dampmatch.batch: {out}/")
    assert "No space left on device" in error
    assert error.endswith("; 2 of 4 cases done, run again to resume\n")
    listing = (study / "full.listing").read_text().split()
    assert sorted(listing) == [".batch.lock", "filler", "soft_burst_0.05g_linear", "soft_burst_0.1g_linear",
                               "summary.csv"]
    full_rows = list(csv.DictReader((study / "full.summary.csv").read_text().splitlines()))
    assert [(row["case_id"], row["status"]) for row in full_rows] == [
        ("soft_burst_0.05g_linear", "ok"), ("soft_burst_0.1g_linear", "ok")]

    assert status("again") == 0, (study / "again.out").read_text()
    assert "4 cases: 4 done (2 of them before), 0 failed, 0 timed out;" in (study / "again.out").read_text()


# Workers that hold none of the inputs: the client sends each case's files
# (the profile, its curve file, the motion, an rvt input's table, a model
# library that is not the package's own) with its task.

def elsewhere_cases(study, fixture_file):
    """A profile whose curve file warns, a motion file, an rvt input's table
    and, where the test model library is built, a copy of it beside them:
    every kind of file a case reads, in data/."""
    data = study / "data"
    data.mkdir()
    shutil.copy(fixture_file("damping_decreasing.csv"), data)
    (data / "warns.toml").write_text(WARNING_PROFILE.format(title="warns", thickness=10.0, vs=150.0))
    shutil.copy(study / "burst.txt", data)
    (data / "fas.csv").write_text("0.1,0.001\n1,0.02\n10,0.01\n50,0.0005\n")
    methods = ["linear"]
    table = {"profiles": ["warns.toml"], "motions": ["burst.txt"], "scales": [0.1], "methods": methods,
             "case": [{"id": "rvt", "profile": "warns.toml", "motion": {"rvt": "fas=fas.csv,duration=6"},
                       "method": "equivalent-linear"}]}
    if os.environ.get("COUNTING_MODEL"):
        shutil.copy(os.environ["COUNTING_MODEL"], data / "model.so")
        methods.append("nonlinear")
        table["library"] = "model.so"
    return data, batch.cases_from_table(table, directory=data)


def assert_same_sets(cases, here, there):
    # summary.json holds the curve file's warning, which names the file
    # where the client has it, and every input's path and SHA-256.
    assert "damping_decreasing.csv" in (here / cases[0].id / "summary.json").read_text()
    for case in cases:
        assert files_of(there / case.id) == files_of(here / case.id), case.id
        assert (there / case.id / "case.json").read_bytes() == (here / case.id / "case.json").read_bytes()
    without_time = lambda rows: [dict(row, run_time_s="") for row in rows]
    assert without_time(summary_rows(there)) == without_time(summary_rows(here))


def test_a_client_that_cannot_reach_the_workers_is_given_the_results_by_the_scheduler(study, client, monkeypatch):
    (study / "cases.toml").write_text('profiles = ["soft.toml", "stiff.toml"]\nmotions = ["burst.txt"]\n'
                                      'scales = [0.05, 0.1]\nmethods = ["linear"]\n')
    assert batch._workers_reachable(client)
    straight = batch.run(study / "cases.toml", client, out=study / "straight")

    async def unreachable(*args, **kwargs):
        raise OSError("no route to host")

    # Behind a gateway: the scheduler is reached, the workers are not.
    monkeypatch.setattr(distributed.comm, "connect", unreachable)
    gathers = []
    gather = client.gather
    monkeypatch.setattr(client, "gather", lambda futures, direct=None: gathers.append(direct) or gather(futures, direct))
    assert not batch._workers_reachable(client)
    relayed = batch.run(study / "cases.toml", client, out=study / "relayed")
    assert gathers and not any(gathers)
    without_time = lambda rows: [dict(row, run_time_s=None) for row in rows]
    assert without_time(relayed) == without_time(straight)
    assert all(row["status"] == "ok" for row in relayed)
    for row in relayed:
        assert files_of(study / "relayed" / row["case_id"]) == files_of(study / "straight" / row["case_id"])


def test_a_worker_never_opens_the_clients_paths(study, client, fixture_file, monkeypatch):
    data, cases = elsewhere_cases(study, fixture_file)
    assert [row["status"] for row in batch.run(cases, client, out=study / "here")] == ["ok"] * len(cases)
    sent_inputs = batch._sent_inputs

    def read_then_moved(*args):
        # Once the client has read the files, they are nowhere a worker of
        # this process could open them.
        sent = sent_inputs(*args)
        data.rename(study / "moved")
        return sent

    monkeypatch.setattr(batch, "_sent_inputs", read_then_moved)
    rows = batch.run(cases, client, out=study / "there")
    assert [row["status"] for row in rows] == ["ok"] * len(cases), [row["error"] for row in rows]
    assert_same_sets(cases, study / "here", study / "there")

    # A file that changed after the key was taken is not run under that key.
    (study / "moved").rename(data)
    monkeypatch.setattr(batch, "_sent_inputs", sent_inputs)
    original = batch.file_bytes
    monkeypatch.setattr(batch, "file_bytes", lambda path: original(path) + b"\n" if path.endswith("fas.csv")
                        else original(path))
    rows = {row["case_id"]: row for row in batch.run(cases, client, out=study / "changed")}
    assert rows["rvt"]["status"] == "failed"
    assert rows["rvt"]["error"] == f"{data / 'fas.csv'}: changed after the batch took its key; run the batch again"
    assert [row["status"] for case_id, row in rows.items() if case_id != "rvt"] == ["ok"] * (len(cases) - 1)


def test_a_worker_whose_disk_holds_none_of_the_inputs_gives_the_bytes_of_a_local_run(study, client, fixture_file):
    data, cases = elsewhere_cases(study, fixture_file)
    if not can_mount_tmpfs(data):
        pytest.skip("no tmpfs can be mounted here (user namespaces unavailable)")
    batch.run(cases, client, out=study / "here")
    cases_file = data / "cases.toml"
    cases_file.write_text(('library = "model.so"\nmethods = ["linear", "nonlinear"]\n' if os.environ.get("COUNTING_MODEL")
                           else 'methods = ["linear"]\n') + CASES_ELSEWHERE)
    assert [case.id for case in batch.read_cases(cases_file)] == [case.id for case in cases]
    scheduler_file = study / "scheduler.json"
    # A scheduler and a worker on loopback only; the worker in a mount
    # namespace of its own, where data/ is an empty tmpfs.
    scheduler = subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                  "--port", "0", "--dashboard-address", "127.0.0.1:0", "--scheduler-file",
                                  str(scheduler_file)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
    worker = None
    try:
        deadline = time.monotonic() + 60
        while not scheduler_file.exists() and time.monotonic() < deadline:
            time.sleep(0.1)
        address = json.loads(scheduler_file.read_text())["address"]
        worker = subprocess.Popen(
            ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
             'mount -t tmpfs tmpfs "$DATA" && exec "$PYTHON" -m distributed.cli.dask_worker "$ADDRESS" --host '
             '127.0.0.1 --dashboard-address 127.0.0.1:0 --nworkers 1 --nthreads 1'],
            env=dict(os.environ, DATA=str(data), PYTHON=sys.executable, ADDRESS=address), cwd=study,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        with distributed.Client(address, timeout="20s") as remote:
            remote.wait_for_workers(1, timeout=60)
            assert list(remote.run(os.listdir, str(data)).values()) == [[]]  # nothing of the inputs there

        done = batch_command(cases_file, "--out", study / "there", "--scheduler", address)
    finally:
        for process in (worker, scheduler):
            if process is not None:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=30)
    assert done.returncode == 0, done.stderr
    assert f"{len(cases)} cases: {len(cases)} done" in done.stdout
    assert_same_sets(cases, study / "here", study / "there")


CASES_ELSEWHERE = """\
profiles = ["warns.toml"]
motions = ["burst.txt"]
scales = [0.1]

[[case]]
id = "rvt"
profile = "warns.toml"
motion = { rvt = "fas=fas.csv,duration=6" }
method = "equivalent-linear"

"""


def test_realizations_as_cases_give_the_bits_of_one_by_one_runs_and_of_the_commands_study(study, client):
    from conftest import run_command

    table = {"profiles": ["soft.toml"], "motions": ["burst.txt"], "scales": [0.1], "methods": ["linear"],
             "realizations": 3, "variation_seed": 5}
    cases = batch.cases_from_table(table, directory=study)
    assert [(case.id.rsplit("_", 1)[1], case.realization, case.variation_seed) for case in cases] == \
        [("r0", 0, 5), ("r1", 1, 5), ("r2", 2, 5)]
    rows = batch.run(cases, client, out=study / "out")
    assert [row["case_id"] for row in rows] == [case.id for case in cases] + [cases[0].study]
    assert [row["status"] for row in rows] == ["ok"] * 4, [row["error"] for row in rows]
    rows = rows[:3]
    # The same bits as the realization run alone ...
    for case, row in zip(cases, rows):
        alone = dampmatch.site.run(case.profile, case.motion.file, method="linear", scale_pga=0.1,
                                   realization=case.realization, variation_seed=5)
        assert row["surface_pga_g"] == alone.summary["surface_pga_g"]
    assert len({row["surface_pga_g"] for row in rows}) == 3  # each its own profile
    # ... and as the command's study of the same profile (its table holds 9 digits).
    local = run_command("site", study / "soft.toml", "--motion", study / "burst.txt", "--scale-pga", "0.1",
                        "--method", "linear", "--realizations", "3", "--variation-seed", "5", "--out",
                        study / "local")
    assert local.status == 0, local.err
    with open(study / "local" / "realizations.csv", newline="") as file:
        table_rows = list(csv.DictReader(file))
    assert [row["pga_g_linear"] for row in table_rows] == [f"{float(row['surface_pga_g']):.9g}" for row in rows]
    # A realization is part of a case's key: a batch of the median profile runs anew.
    plain = batch.cases_from_table({key: table[key] for key in ("profiles", "motions", "scales", "methods")},
                                   directory=study)
    assert batch.case_key(batch.case_inputs(plain[0])) not in {batch.case_key(batch.case_inputs(c)) for c in cases}


def test_realizations_take_a_motion_depth_as_the_commands_study_does(study, client):
    from conftest import run_command

    table = {"case": [{"id": "downhole", "profile": "soft.toml", "motion": "burst.txt", "method": "linear",
                       "motion_type": "within", "motion_depth": 4.5}],
             "realizations": 3, "variation_seed": 5}
    cases = batch.cases_from_table(table, directory=study)
    assert all(case.motion_depth == 4.5 for case in cases)
    rows = batch.run(cases, client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok"] * 4, [row["error"] for row in rows]
    local = run_command("site", study / "soft.toml", "--motion", study / "burst.txt", "--method", "linear",
                        "--motion-type", "within", "--motion-depth", "4.5", "--realizations", "3",
                        "--variation-seed", "5", "--out", study / "local")
    assert local.status == 0, local.err
    with open(study / "local" / "realizations.csv", newline="") as file:
        table_rows = list(csv.DictReader(file))
    assert [row["pga_g_linear"] for row in table_rows] == [f"{float(row['surface_pga_g']):.9g}" for row in rows[:3]]
    from_base = {"case": [{key: value for key, value in table["case"][0].items() if key != "motion_depth"}],
                 "realizations": 3, "variation_seed": 5}
    at_base = batch.run(batch.cases_from_table(from_base, directory=study), client, out=study / "base")
    assert [row["surface_pga_g"] for row in at_base[:3]] != [row["surface_pga_g"] for row in rows[:3]]


STUDY_CASES = 'methods = ["equivalent-linear"]\nrealizations = 5\nvariation_seed = 7\n'
STUDY_ID = "example_builtin_asis_equivalent-linear"


def tree_of(directory):
    """Every file under a directory by its relative path, but the batch's own record."""
    return {str(path.relative_to(directory)): without_case_record(path.name, path.read_bytes())
            for path in sorted(Path(directory).rglob("*")) if path.is_file() and path.name != "case.json"}


def test_a_study_on_worker_processes_writes_the_commands_study_bit_for_bit_whatever_the_workers(tmp_path):
    from conftest import run_command

    (tmp_path / "cases.toml").write_text(STUDY_CASES)
    out = tmp_path / "out"
    # The command's study where the batch puts it, so that even the options
    # study.json records are the same.
    local = run_command("site", "--method", "equivalent-linear", "--realizations", "5", "--variation-seed", "7",
                        "--out", out / STUDY_ID)
    assert local.status == 0, local.err
    expected = tree_of(out / STUDY_ID)
    assert "equivalent-linear/profile_statistics.csv" in expected
    shutil.rmtree(out)

    for workers in ("3", "1"):
        done = batch_command(tmp_path / "cases.toml", "--out", out, "--workers", workers)
        assert done.returncode == 0, done.stderr
        assert done.stdout == f"5 cases: 5 done (0 of them before), 0 failed, 0 timed out; 1 study: 1 with " \
                              f"their statistics, 0 without; summary in {out / 'summary.csv'}\n"
        assert tree_of(out / STUDY_ID) == expected, workers
        rows = summary_rows(out)
        assert [row["case_id"] for row in rows] == [f"{STUDY_ID}_r{r}" for r in range(5)] + [STUDY_ID]
        spread = json.loads(expected["study.json"])["methods"]["equivalent-linear"]
        study_row = rows[-1]
        assert (study_row["status"], float(study_row["surface_pga_g"]),
                float(study_row["largest_strain_percent"])) == \
            ("ok", spread["surface_pga_g"]["median"], spread["largest_strain_percent"]["median"])
        shutil.rmtree(out)


# Five equivalent-linear iterations leave realizations 5 and 6 of this
# profile's study short of their tolerance.
UNCONVERGED_PROFILE = """\
[[layer]]
thickness = 10.0
unit_weight = 18.0
vs = 150.0
curves = "example"
[[layer]]
thickness = 20.0
unit_weight = 19.0
vs = 300.0
curves = "example"
[bedrock]
vs = 1000.0
unit_weight = 22.0
[equivalent_linear]
iterations = 5
[variation]
realizations = 8
velocity = "usgs-c"
curves = true
"""


def test_a_studys_realizations_that_did_not_converge_are_left_out_as_the_command_leaves_them(tmp_path):
    from conftest import run_command

    (tmp_path / "short.toml").write_text(UNCONVERGED_PROFILE)
    (tmp_path / "cases.toml").write_text('profiles = ["short.toml"]\nmethods = ["equivalent-linear"]\n'
                                         'realizations = 8\n')
    study_id = "short_builtin_asis_equivalent-linear"
    out = tmp_path / "out"
    local = run_command("site", tmp_path / "short.toml", "--method", "equivalent-linear", "--realizations", "8",
                        "--out", out / study_id)
    assert local.status == 0, local.err
    assert "3 of 8 realizations did not converge and are left out of its statistics: 2, 5 and 6" in local.out
    expected = tree_of(out / study_id)
    shutil.rmtree(out)

    done = batch_command(tmp_path / "cases.toml", "--out", out, "--workers", "2")
    assert done.returncode == 0, done.stderr
    assert tree_of(out / study_id) == expected
    study_json = json.loads(expected["study.json"])
    assert study_json["methods"]["equivalent-linear"]["not_converged"] == [2, 5, 6]
    with open(out / study_id / "realizations.csv", newline="") as file:
        assert [row["converged_equivalent-linear"] for row in csv.DictReader(file)] == \
            ["1", "1", "0", "1", "1", "0", "0", "1"]


def test_a_study_resumed_reruns_only_the_missing_realization_and_rewrites_its_statistics(tmp_path, client):
    (tmp_path / "cases.toml").write_text(STUDY_CASES)
    cases = batch.read_cases(tmp_path / "cases.toml")
    out = tmp_path / "out"
    first = batch.run(cases, client, out=out)
    assert [row["status"] for row in first] == ["ok"] * 6
    written = lambda: {path.name: path.stat().st_mtime_ns for path in out.iterdir() if path.is_dir()}
    before, statistics = written(), tree_of(out / STUDY_ID)

    again = batch.run(cases, client, out=out)  # nothing to do: nothing is rewritten
    assert written() == before and again == first

    shutil.rmtree(out / f"{STUDY_ID}_r2")
    resumed = batch.run(cases, client, out=out)
    after = written()
    assert {name for name in after if after[name] != before.get(name)} == {f"{STUDY_ID}_r2", STUDY_ID}
    assert tree_of(out / STUDY_ID) == statistics
    assert [row["status"] for row in resumed] == ["ok"] * 6
    assert resumed[:2] == first[:2] and resumed[2]["run_time_s"] != first[2]["run_time_s"]

    # A study of more realizations keeps the ones done and runs the others.
    more = batch.cases_from_table({"methods": ["equivalent-linear"], "realizations": 6, "variation_seed": 7})
    grown = batch.run(more, client, out=out)
    assert grown[:5] == resumed[:5]
    assert json.loads((out / STUDY_ID / "study.json").read_text())["realizations"] == 6
    assert (out / STUDY_ID / "realizations.csv").read_text().count("\n") == 7


def test_a_failed_realization_leaves_its_study_without_statistics_and_the_batch_failing(
        tmp_path, client, monkeypatch, capsys):
    (tmp_path / "cases.toml").write_text(STUDY_CASES)
    out = tmp_path / "out"
    monkeypatch.setattr(batch, "_local_client", lambda workers: contextlib.nullcontext(client))
    assert batch.main([str(tmp_path / "cases.toml"), "--out", str(out)]) == 0
    assert (out / STUDY_ID / "study.json").exists()

    analyse = dampmatch.batch_worker._analyse

    def fails_once_drawn(case, *given):
        if case.realization == 3:
            raise RuntimeError("analysis stopped at 1.5 s in sublayer 4 (at 3.2 m): the strain is not finite")
        return analyse(case, *given)

    monkeypatch.setattr(dampmatch.batch_worker, "_analyse", fails_once_drawn)
    capsys.readouterr()
    assert batch.main([str(tmp_path / "cases.toml"), "--out", str(out), "--force"]) == 1
    captured = capsys.readouterr()
    assert captured.err.splitlines() == [
        f"dampmatch.batch: {STUDY_ID}_r3: analysis stopped at 1.5 s in sublayer 4 (at 3.2 m): the strain is not "
        "finite",
        f"dampmatch.batch: {STUDY_ID}: no statistics: 1 of 5 realizations not done ({STUDY_ID}_r3 failed)"]
    assert "1 study: 0 with their statistics, 1 without;" in captured.out
    assert not (out / STUDY_ID).exists()  # the earlier statistics are not these realizations'
    assert [(row["case_id"], row["status"]) for row in summary_rows(out)][-2:] == [
        (f"{STUDY_ID}_r4", "ok"), (STUDY_ID, "failed")]

    monkeypatch.setattr(dampmatch.batch_worker, "_analyse", analyse)
    assert batch.main([str(tmp_path / "cases.toml"), "--out", str(out)]) == 0
    assert "5 cases: 5 done (4 of them before)" in capsys.readouterr().out
    assert (out / STUDY_ID / "study.json").exists()


def test_cases_that_cannot_make_one_study_are_refused():
    realization = lambda index, **changed: batch.Case(id=f"s_r{index}", method="linear", realization=index,
                                                      study="s", **changed)
    with pytest.raises(batch.CasesError, match="the realizations of study s are 0, 2; a study takes realizations 0 "
                                               "to N - 1, each once"):
        batch.check_cases([realization(0), realization(2)])
    with pytest.raises(batch.CasesError, match="case s_r1 differs in scale from s_r0"):
        batch.check_cases([realization(0), realization(1, scale=0.2)])


@pytest.mark.skipif(shutil.which("gnuplot") is None, reason="gnuplot draws the pictures")
def test_a_study_with_plot_draws_the_commands_pictures_and_drops_them_when_run_again_without(tmp_path):
    from conftest import run_command

    (tmp_path / "cases.toml").write_text(STUDY_CASES)
    out = tmp_path / "out"
    local = run_command("site", "--method", "equivalent-linear", "--realizations", "5", "--variation-seed", "7",
                        "--out", out / STUDY_ID, "--plot")
    assert local.status == 0, local.err
    expected = tree_of(out / STUDY_ID)
    assert {"equivalent-linear/spectra.png", "equivalent-linear/profile.png"} <= set(expected)
    shutil.rmtree(out)

    drawn = batch_command(tmp_path / "cases.toml", "--out", out, "--workers", "2", "--plot")
    assert drawn.returncode == 0, drawn.stderr
    assert tree_of(out / STUDY_ID) == expected

    plain = batch_command(tmp_path / "cases.toml", "--out", out, "--workers", "2")
    assert plain.returncode == 0, plain.stderr
    assert "5 cases: 5 done (5 of them before)" in plain.stdout  # the realizations are not run again
    assert not list((out / STUDY_ID).rglob("*.png"))
    assert json.loads((out / STUDY_ID / "study.json").read_text())["options"]["plot"] is False


def test_masing_libraries_by_name_and_the_profiles_library_decide_a_nonlinear_cases_key(study):
    (study / "mkz.toml").write_text('library = "mkz"\n' + (study / "soft.toml").read_text())
    table = {"profiles": ["soft.toml", "mkz.toml"], "motions": ["burst.txt"], "methods": ["nonlinear"]}
    plain, from_profile = batch.cases_from_table(table, directory=study)
    assert from_profile.library is None
    inputs = batch.case_inputs(from_profile)["library"]
    assert inputs["name"] == "mkz" and inputs["file"] == dampmatch._dampmatch.library_path("mkz")
    assert "name" not in batch.case_inputs(plain)["library"]

    named, = batch.cases_from_table(dict(table, profiles=["soft.toml"], library="gqh"), directory=study)
    assert named.library == "gqh"
    assert batch.case_inputs(named)["library"]["sha256"] != batch.case_inputs(from_profile)["library"]["sha256"]
    keys = {batch.case_key(batch.case_inputs(case)) for case in (plain, from_profile, named)}
    assert len(keys) == 3


def test_a_case_comparing_libraries_writes_what_the_comparison_alone_writes_and_its_libraries_are_its_key(
        study, client):
    (study / "damped.toml").write_text((study / "soft.toml").read_text() +
                                       "[damping]\nrayleigh = { damping = 1.0, frequencies = [1.0, 10.0] }\n")
    # The batch's library is for the cases that name none.
    table = {"library": "gqh",
             "case": [{"profile": "damped.toml", "motion": "burst.txt", "compare_libraries": ["default", "mkz"]},
                      {"id": "plain", "profile": "damped.toml", "motion": "burst.txt"}]}
    compared, plain = batch.cases_from_table(table, directory=study)
    assert compared.id == "damped_burst_asis_nonlinear_default-mkz"
    assert (compared.compare_libraries, compared.library, plain.compare_libraries, plain.library) == (
        ("default", "mkz"), None, None, "gqh")
    rows = batch.run([compared, plain], client, out=study / "out")
    assert [row["status"] for row in rows] == ["ok", "ok"], [row["error"] for row in rows]

    alone = dampmatch.site.run(compared.profile, compared.motion.file, compare_libraries=["default", "mkz"])
    written = {path.relative_to(study / "out" / compared.id).as_posix(): path.read_bytes()
               for path in (study / "out" / compared.id).rglob("*") if path.is_file() and not path.name.startswith(".")}
    written.pop("case.json")
    for name, data in alone.files().items():
        if name.endswith("summary.json"):
            summaries = [json.loads(text) for text in (written.pop(name), data)]
            for summary in summaries:
                summary.pop("run_time_s")
            assert summaries[0] == summaries[1], name
        else:
            assert written.pop(name) == data, name
    assert written == {}
    # Its row: the input's peak; each library's own figures are in its folder.
    assert rows[0]["input_pga_g"] == alone["mkz"].summary["input_pga_g"]
    assert rows[0]["surface_pga_g"] is None and rows[0]["largest_strain_percent"] is None

    # In the key only when given, so that other cases' keys stay; each
    # library by name and digest, as `library` is.
    inputs = batch.case_inputs(compared)
    assert "library" not in inputs and "compare_libraries" not in batch.case_inputs(plain)
    assert [(entry["name"], entry["file"]) for entry in inputs["compare_libraries"]] == [
        ("default", dampmatch.default_library_path()), ("mkz", dampmatch._dampmatch.library_path("mkz"))]
    assert all(len(entry["sha256"]) == 64 for entry in inputs["compare_libraries"])
    assert dampmatch.default_library_path() not in batch.sent_files(inputs)  # the worker's own
    key = batch.case_key(inputs)
    for libraries in (("default", "gqh"), ("mkz", "default"), ("default", "mkz", "gqh")):
        other = dataclasses.replace(compared, compare_libraries=libraries)
        assert batch.case_key(batch.case_inputs(other)) != key, libraries


def test_libraries_given_as_bytes_and_loaded_at_once_each_run_their_own(tmp_path):
    # As a worker loads a case's libraries: from the bytes sent, each from a
    # file in memory known by its descriptor's number. One let go must not
    # lend its number, and so its loaded self, to the next.
    first, second = tmp_path / "first.so", tmp_path / "second.so"
    shutil.copy(dampmatch._dampmatch.library_path("mkz"), first)
    shutil.copy(dampmatch._dampmatch.library_path("gqh"), second)
    from_disk = dampmatch.site.run(compare_libraries=[first, second])
    sent = {str(path): path.read_bytes() for path in (first, second)}
    with dampmatch._dampmatch.given_files(sent, str(tmp_path)):
        given = dampmatch.site.run(compare_libraries=[first, second])
    assert given["first"].surface_psa_g.tolist() == from_disk["first"].surface_psa_g.tolist()
    assert given["second"].surface_psa_g.tolist() == from_disk["second"].surface_psa_g.tolist()
    assert given["first"].surface_psa_g.tolist() != given["second"].surface_psa_g.tolist()
