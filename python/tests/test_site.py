"""dampmatch.site.run gives the command's results bit for bit, from every form
of profile and motion, and reports bad input and failed analyses as the
command does."""
import hashlib
import json
import math
import os
import shutil
import tomllib
from pathlib import Path

import numpy as np
import pytest

import dampmatch
import dampmatch.site
from conftest import command_error, read_csv_columns, run_command

PROFILE = """\
title = "Soft clay over sand"
[[layer]]
name = "clay"
thickness = 6.0
unit_weight = 17.0
vs = 140.0
curves = "example"
[[layer]]
name = "sand"
thickness = 6.0
unit_weight = 19.0
vs = 260.0
curves = { model = "linear", damping = 2.0 }
[bedrock]
vs = 760.0
unit_weight = 22.0
damping = 1.0
[discretization]
max_frequency = 12.0
"""


def burst(count=300, dt=0.01):
    t = dt * np.arange(count)
    return 0.1 * np.sin(2 * np.pi * 2.5 * t) * np.sin(np.pi * t / t[-1]) ** 2


@pytest.fixture
def inputs(tmp_path):
    (tmp_path / "profile.toml").write_text(PROFILE)
    accel = burst()
    (tmp_path / "burst.txt").write_text("".join(f"{0.01 * k!r} {a!r}\n" for k, a in enumerate(accel)))
    (tmp_path / "burst-column.txt").write_text("".join(f"{a!r}\n" for a in accel))
    # A record to compare with: long enough (the comparison needs 5 s) and
    # in cm/s², its units given.
    record = 980.665 * burst(count=1200)
    (tmp_path / "record-gal.txt").write_text("".join(f"{0.01 * k!r} {a!r}\n" for k, a in enumerate(record)))
    return tmp_path


def command_results(out, *args):
    library = [] if "--method" in args or "--library" in args else ["--library", dampmatch.default_library_path()]
    result = run_command("site", *args, "--out", out, *library)
    assert result.status == 0, result.err
    return out


def result_files(directory):
    files = {name: (Path(directory) / name).read_text()
             for name in ("surface.csv", "spectra.csv", "amplification.csv", "profile.csv")}
    summary = json.loads((Path(directory) / "summary.json").read_text())
    summary.pop("run_time_s")
    # Where the files went and whether pictures were drawn are options of the
    # command alone.
    for option in ("out", "plot", "report", "psa_axis"):
        summary.get("options", {}).pop(option, None)
    return files, summary


@pytest.mark.parametrize("arguments, call", [
    ([], {}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst.txt", "--scale-pga", "0.3"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst.txt", "scale_pga": 0.3}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst-column.txt", "--dt", "0.01", "--motion-type", "within"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst-column.txt", "dt": 0.01, "motion_type": "within"}),
    (["{dir}/profile.toml", "--seed", "4", "--magnitude", "6", "--distance", "30"],
     {"profile": "{dir}/profile.toml", "seed": 4, "magnitude": 6.0, "distance": 30.0}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst.txt", "--method", "linear"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst.txt", "method": "linear"}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst.txt", "--scale-pga", "0.4", "--method", "equivalent-linear",
      "--magnitude", "7.5"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst.txt", "scale_pga": 0.4, "method": "equivalent-linear",
      "magnitude": 7.5}),
    (["--scale-pga", "0.3", "--method", "equivalent-linear", "--strain-ratio", "0.5", "--eql-tolerance", "0.1",
      "--eql-iterations", "6"],
     {"scale_pga": 0.3, "method": "equivalent-linear", "strain_ratio": 0.5, "eql_tolerance": 0.1,
      "eql_iterations": 6}),
    (["--scale-pga", "0.2", "--method", "frequency-dependent"], {"scale_pga": 0.2, "method": "frequency-dependent"}),
    (["--scale-pga", "0.2", "--method", "frequency-dependent", "--strain-shape", "fitted"],
     {"scale_pga": 0.2, "method": "frequency-dependent", "strain_shape": "fitted"}),
    (["--scale-pga", "0.2", "--method", "equivalent-linear", "--complex-modulus", "dormieux"],
     {"scale_pga": 0.2, "method": "equivalent-linear", "complex_modulus": "dormieux"}),
    (["{dir}/profile.toml", "--method", "linear", "--compare-with", "{dir}/record-gal.txt", "--at", "4.5",
      "--compare-units", "cm/s2"],
     {"profile": "{dir}/profile.toml", "method": "linear", "compare_with": "{dir}/record-gal.txt", "at": 4.5,
      "compare_units": "cm/s2"}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst.txt", "--motion-type", "within", "--motion-depth", "4.5",
      "--method", "linear", "--output-depths", "0,9"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst.txt", "motion_type": "within", "motion_depth": 4.5,
      "method": "linear", "output_depths": [0, 9]}),
    (["{dir}/profile.toml", "--motion", "{dir}/burst.txt", "--motion-type", "within", "--motion-depth", "0",
      "--max-amplification", "20", "--method", "equivalent-linear", "--base-motion", "outcrop"],
     {"profile": "{dir}/profile.toml", "motion": "{dir}/burst.txt", "motion_type": "within", "motion_depth": 0,
      "max_amplification": 20, "method": "equivalent-linear", "base_motion": "outcrop"}),
], ids=["built-in", "motion file scaled", "one column within", "built-in motion chosen", "linear",
        "equivalent-linear", "equivalent-linear iteration set", "frequency-dependent", "frequency-dependent fitted",
        "complex modulus chosen", "compared with a record", "motion at depth", "deconvolution"])
def test_run_gives_the_site_commands_files_bit_for_bit(inputs, arguments, call):
    fill = lambda text: text.format(dir=inputs) if isinstance(text, str) else text
    files, summary = result_files(command_results(inputs / "command", *map(fill, arguments)))
    # The warnings name the options as each spells them.
    summary = json.loads(json.dumps(summary).replace('"--compare-with: ', '"compare_with: ')
                         .replace("--motion-depth ", "motion_depth ").replace("--max-amplification", "max_amplification"))
    result = dampmatch.site.run(**{key: fill(value) for key, value in call.items()})
    result.save(inputs / "python")
    assert result_files(inputs / "python") == (files, summary)
    assert (inputs / "command" / "base_motion.csv").exists() == ("base_motion" in call)
    for name in ("base_motion.csv", "depths/0m.csv", "depths/9m.csv"):
        assert (inputs / "python" / name).exists() == (inputs / "command" / name).exists(), name
        if (inputs / "command" / name).exists():
            assert (inputs / "python" / name).read_bytes() == (inputs / "command" / name).read_bytes(), name
            assert result.files()[name] == (inputs / "command" / name).read_bytes(), name
    if "compare_with" in call:
        for name in ("histories", "spectra", "fourier", "scores"):
            assert ((inputs / "python" / f"record_{name}.csv").read_text() ==
                    (inputs / "command" / f"record_{name}.csv").read_text()), name


def test_run_of_all_methods_gives_the_commands_comparison_bit_for_bit(inputs):
    library = dampmatch.default_library_path()
    command = command_results(inputs / "command", inputs / "profile.toml", "--motion", inputs / "burst.txt",
                              "--scale-pga", "0.2", "--method", "all", "--library", library)
    comparison = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", scale_pga=0.2, method="all",
                                    library=library)
    assert comparison.methods == list(comparison) == ["nonlinear", "linear", "equivalent-linear",
                                                      "frequency-dependent"]
    comparison.save(inputs / "python")

    files = lambda directory: sorted(str(path.relative_to(directory)) for path in directory.rglob("*"))
    assert files(inputs / "python") == files(command)
    for method in comparison.methods:
        assert result_files(inputs / "python" / method) == result_files(command / method), method
        assert comparison[method].summary["surface_pga_g"] == result_files(command / method)[1]["surface_pga_g"]
    for name, columns in [("spectra", comparison.spectra), ("amplification", comparison.amplification),
                          ("profile", comparison.profile)]:
        text = (command / f"comparison_{name}.csv").read_text()
        assert (inputs / "python" / f"comparison_{name}.csv").read_text() == text
        written = read_csv_columns(text)
        assert list(columns) == list(written), name
        for column, values in written.items():
            assert columns[column].tolist() == values, (name, column)


def test_the_results_arrays_and_summary_are_the_files_numbers(inputs):
    result = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt")
    result.save(inputs / "out")
    surface = read_csv_columns((inputs / "out" / "surface.csv").read_text())
    spectra = read_csv_columns((inputs / "out" / "spectra.csv").read_text())
    profile_lines = (inputs / "out" / "profile.csv").read_text().splitlines(keepends=True)
    assert profile_lines[-1].startswith("bedrock,")  # the top of the half-space, after the sublayers
    base = profile_lines.pop().split(",")
    assert [float(base[1]), float(base[3]), float(base[6])] == [result.base[k] for k in ("depth_m", "vs_m_s", "pga_g")]
    profile = read_csv_columns("".join(profile_lines))
    for name in ("time_s", "input_accel_g", "surface_accel_g", "surface_velocity_m_s", "surface_displacement_m"):
        assert getattr(result, name).tolist() == surface[name], name
    for name in ("period_s", "input_psa_g", "surface_psa_g"):
        assert getattr(result, name).tolist() == spectra[name], name
    assert list(result.profile) == list(profile)
    for name, column in profile.items():
        assert result.profile[name].tolist() == column, name
    amplification = read_csv_columns((inputs / "out" / "amplification.csv").read_text())
    assert list(result.amplification) == list(amplification)
    for name, column in amplification.items():
        assert result.amplification[name].tolist() == column, name
    assert result.summary == json.loads((inputs / "out" / "summary.json").read_text())
    assert result.summary["surface_pga_g"] == max(abs(a) for a in surface["surface_accel_g"])


def test_save_puts_one_whole_set_in_place_and_refuses_a_directory_of_other_files(inputs):
    result = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", method="linear")
    out = inputs / "saved"
    out.mkdir()
    (out / "loops.png").write_bytes(b"an earlier run's picture")
    (out / "summary.json").write_text("{}")
    result.save(out)
    assert sorted(entry.name for entry in out.iterdir()) == [
        ".dampmatch-results", "amplification.csv", "profile.csv", "spectra.csv", "summary.json", "surface.csv",
        "transfer.csv"]
    mine = inputs / "mine"
    mine.mkdir()
    (mine / "notes.txt").write_text("keep\n")
    with pytest.raises(ValueError, match=r"does not hold a dampmatch result set \(notes.txt\)"):
        result.save(mine)
    assert [entry.name for entry in mine.iterdir()] == ["notes.txt"]


def test_save_refuses_a_set_holding_the_runs_inputs_or_files_it_did_not_write(inputs):
    result = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", method="linear")
    out = inputs / "saved"
    result.save(out)
    shutil.copy(inputs / "burst.txt", out / "burst.txt")
    moved = dampmatch.site.run(inputs / "profile.toml", out / "burst.txt", method="linear")
    with pytest.raises(ValueError, match=r"saved: holds .*burst.txt, a file this run reads"):
        moved.save(inputs / "." / "saved")
    with pytest.raises(ValueError, match=r"saved: holds files its result set does not list \(burst.txt\)"):
        result.save(out)
    assert (out / "burst.txt").read_bytes() == (inputs / "burst.txt").read_bytes()


def test_errors_write_out_the_control_characters_of_the_inputs(tmp_path):
    with pytest.raises(ValueError) as refused:
        dampmatch.site.run(tmp_path / "\x1b[2Jgone.toml", method="linear")
    assert "\\x1B[2Jgone.toml: cannot open the profile file" in str(refused.value)
    assert "\x1b" not in str(refused.value)


def test_a_dict_profile_and_an_array_motion_give_what_the_files_give(inputs, monkeypatch):
    from_files = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt")
    profile = tomllib.loads(PROFILE)
    profile["layer"][0]["thickness"] = np.float64(6.0)  # numpy numbers are numbers too
    from_values = dampmatch.site.run(profile, burst(), dt=0.01)
    from_files.save(inputs / "files")
    from_values.save(inputs / "values")
    files, summary = result_files(inputs / "files")
    values, value_summary = result_files(inputs / "values")
    assert values == files
    assert value_summary["surface_pga_g"] == summary["surface_pga_g"]


def test_motion_units_convert_arrays_and_column_files_to_g(inputs):
    in_g = dampmatch.site.run(inputs / "profile.toml", burst(), dt=0.01, method="linear")
    in_gal = dampmatch.site.run(inputs / "profile.toml", 980.665 * burst(), dt=0.01, method="linear",
                                motion_units="cm/s2")
    np.testing.assert_allclose(in_gal.input_accel_g, in_g.input_accel_g, rtol=1e-15, atol=0)
    np.testing.assert_allclose(in_gal.surface_accel_g, in_g.surface_accel_g, rtol=1e-12, atol=1e-15)
    (inputs / "gal.txt").write_text("".join(f"{0.01 * k!r} {9.80665 * a!r}\n" for k, a in enumerate(burst())))
    in_m = dampmatch.site.run(inputs / "profile.toml", inputs / "gal.txt", method="linear", motion_units="m/s2")
    np.testing.assert_allclose(in_m.input_accel_g, in_g.input_accel_g, rtol=1e-14, atol=0)


# Past the bounds of a TOML file: these crashed the command and the
# interpreter that called run (a batch's worker).
HOSTILE_PROFILES = {
    "deep_key.toml": "a" + ".a" * 99999 + " = 1\n" + PROFILE,
    "deep_header.toml": PROFILE + "[" + "a." * 39999 + "a]\n",
    "deep_array.toml": PROFILE + "x = " + "[" * 5000 + "]" * 5000 + "\n",
}


@pytest.mark.parametrize("profile, arguments, call", [
    ("unknown_key", ["{dir}/bad.toml"], {"profile": "{dir}/bad.toml"}),
    (None, ["--motion", "{dir}/missing.AT2"], {"motion": "{dir}/missing.AT2"}),
    (None, ["--motion", "{dir}/uneven.txt"], {"motion": "{dir}/uneven.txt"}),
    *[(name, ["{dir}/" + name], {"profile": "{dir}/" + name}) for name in HOSTILE_PROFILES],
])
def test_bad_files_raise_value_error_with_the_commands_message(inputs, profile, arguments, call):
    (inputs / "bad.toml").write_text(PROFILE.replace("unit_weight = 19.0", "unit_weigth = 19.0"))
    for name, text in HOSTILE_PROFILES.items():
        (inputs / name).write_text(text)
    (inputs / "uneven.txt").write_text("0 0.01\n0.01 0.02\n0.025 0.01\n0.03 0\n")
    fill = lambda text: text.format(dir=inputs)
    result = run_command("site", *map(fill, arguments), "--out", inputs / "out")
    assert result.status == 2
    expected = result.err.strip().removeprefix("dampmatch: ")
    with pytest.raises(ValueError) as raised:
        dampmatch.site.run(**{key: fill(value) for key, value in call.items()})
    assert str(raised.value) == expected


def profile_with_curve_values(index, value):
    """PROFILE as a dict, its first layer's curves the example's 45 values
    with the one at `index` (from 0) replaced."""
    profile = tomllib.loads(PROFILE)
    values = list(dampmatch.CurveSet.example().values)
    values[index] = value
    profile["layer"][0]["curves"] = {"values": values}
    return profile


def nested(depth, inner):
    """A dict or list nested `depth` deep: {"a": {"a": ... inner}} or [[... inner]]."""
    value = inner
    for _ in range(depth):
        value = {"a": value} if isinstance(inner, dict) else [value]
    return value


def holding_itself():
    profile = tomllib.loads(PROFILE)
    profile["layer"][0]["curves"] = profile
    return profile


def profile_edited(edit):
    """PROFILE as a dict, edited."""
    profile = tomllib.loads(PROFILE)
    edit(profile)
    return profile


@pytest.mark.parametrize("arguments", [
    ["--motion-depth", "-1", "--method", "linear"],
    ["--motion-depth", "500", "--method", "linear"],
    ["--motion-depth", "5", "--max-amplification", "0.5", "--method", "linear"],
    ["--max-amplification", "5", "--method", "linear"],
    ["--motion-depth", "0", "--motion-type", "within"],
    ["--motion-depth", "5", "--motion-type", "within", "--output-depths", "8"],
    ["--base-motion", "outcrop"],
])
def test_a_bad_motion_depth_bound_or_base_motion_is_the_commands_refusal(tmp_path, arguments):
    message = command_error("site", *arguments, "--out", tmp_path / "out")
    call = {name.removeprefix("--").replace("-", "_"): value for name, value in zip(arguments[::2], arguments[1::2])}
    call = {key: value if key in ("method", "base_motion", "motion_type") else float(value)
            for key, value in call.items()}
    if "output_depths" in call:
        call["output_depths"] = [call["output_depths"]]
    with pytest.raises(ValueError) as raised:
        dampmatch.site.run(**call)
    for option in ("--motion-depth", "--max-amplification", "--base-motion"):
        message = message.replace(option, option.removeprefix("--").replace("-", "_"))
    assert str(raised.value) == message


@pytest.mark.parametrize("call, message", [
    # A dict's errors name its keys, not lines of a text the user never saw.
    ({"profile": profile_with_curve_values(15, math.nan), "method": "linear"},
     r"^profile dict: layer\[1\].curves.values\[16\]: layer 1 \(clay\): curves: values\[16\] nan is not a finite number$"),
    ({"profile": profile_with_curve_values(44, math.inf)},
     r"^profile dict: layer\[1\].curves.values\[45\]: layer 1 \(clay\): curves: values\[45\] inf is not a finite number$"),
    ({"profile": profile_edited(lambda p: p["layer"][1].update(vs=-260.0))},
     r"^profile dict: layer\[2\].vs: layer 2 \(sand\): vs -260 is not a positive number$"),
    ({"profile": profile_edited(lambda p: p["layer"][1].pop("thickness"))},
     r"^profile dict: layer\[2\]: layer 2 \(sand\): thickness is missing$"),
    ({"profile": profile_edited(lambda p: p["bedrock"].update(vs=math.nan))},
     r"^profile dict: bedrock.vs: bedrock: vs nan is not a finite number$"),
    ({"method": "equivalent-linear", "magnitude": 1.0},
     r"^magnitude: 1 gives an effective strain ratio \(M - 1\) / 10 of 0, not above 0 and at most 1$"),
    ({"scale_pga": -0.1}, "scale_pga: -0.1 is not a positive acceleration in g"),
    ({"motion_type": "inside"}, "motion_type: 'inside' is not outcrop or within"),
    ({"motion": np.zeros(100)}, r"dt: the time step \(s\) of a motion given as an array is missing"),
    ({"motion": np.zeros(100), "dt": 0.0}, "dt: 0 is not a positive time step in s"),
    ({"motion": np.array([0.0, math.nan, 0.0]), "dt": 0.01}, r"motion\[1\]: nan is not a number"),
    ({"dt": 0.01}, "dt: only for a motion given as an array or a one-column file"),
    ({"magnitude": 9.5}, "magnitude: 9.5 is outside 3 to 9"),
    ({"profile": {"layer": [{"thickness": {1, 2}}]}}, r"profile dict: layer\[1\].thickness: a set is not a profile value"),
    # Each crashed the interpreter.
    ({"profile": nested(100000, {})}, r"^profile dict: a\.a\.a.*\.\.\.: dicts and lists nested more than 32 deep"),
    ({"profile": {"layer": nested(100000, [])}},
     r"^profile dict: layer\[1\]\[1\].*: dicts and lists nested more than 32 deep"),
    ({"profile": holding_itself()},
     r"^profile dict: layer\[1\]\.curves\.layer\[1\]\.curves.*: dicts and lists nested more than 32 deep \(does one "
     r"hold itself\?\)$"),
    ({"method": "bogus"}, "method: .*bogus"),
    ({"library": "/nonexistent/libmodel.so"}, "cannot load model library /nonexistent/libmodel.so"),
    ({"method": "linear", "library": "libmodel.so"},
     "library: the linear method reads the curve sets and loads no model library"),
    ({"method": "equivalent-linear", "loops_at": 5.0},
     "loops_at: the stress-strain path is the nonlinear method's"),
    ({"method": "equivalent-linear", "strain_ratio": 0.0}, "strain_ratio: 0 is not above 0 and at most 1"),
    ({"method": "equivalent-linear", "eql_tolerance": -1.0}, "eql_tolerance: -1 is not a positive percentage"),
    ({"method": "equivalent-linear", "eql_iterations": 0}, "eql_iterations: 0 is not from 1 to 1000"),
    ({"motion": np.zeros(100), "dt": 0.01, "magnitude": 7.0},
     "seed, magnitude and distance describe the built-in motion, not an array"),
    ({"motion": np.zeros(100), "dt": 0.01}, "motion: every acceleration is zero"),
    ({"motion": 980.665 * burst(), "dt": 0.01},
     r"motion: the peak acceleration is 98.0\d g, above 3 g \(in cm/s2 it is 0.1 g\): give the units with "
     r"motion_units= g, m/s2 or cm/s2"),
    ({"motion": burst(), "dt": 0.01, "motion_units": "ft/s2"}, "motion_units: 'ft/s2' is not g, m/s2 or cm/s2"),
    ({"motion_units": "g"}, "motion_units: only for a motion given as an array or a file"),
    ({"motion": burst(), "dt": 20.0}, "dt: a time step of 20 s is above 1 s"),
    ({"method": "linear", "compare_with": "record.txt"},
     r"^compare_with record.txt: give at=DEPTH, the depth \(m\) it was recorded at \(0 at the surface\)$"),
    ({"method": "linear", "at": 5.0}, "^at: the depth of a record; give it compare_with=FILE$"),
    ({"method": "linear", "compare_units": "g"}, "^compare_dt and compare_units describe a compare_with file$"),
    ({"method": "linear", "compare_with": np.zeros(1000), "at": 0.0},
     r"^compare_with: the path of a recorded motion's file is expected .*, not an array$"),
    ({"method": "linear", "compare_with": "record.txt", "at": 0.0, "compare_dt": 0.0},
     "^compare_dt: 0 is not a positive time step in s$"),
    ({"method": "linear", "compare_with": "record.txt", "at": 0.0, "compare_units": "ft/s2"},
     "^compare_units: 'ft/s2' is not g, m/s2 or cm/s2$"),
    ({"method": "linear", "base_motion": "inside"}, "^base_motion: 'inside' is not outcrop or within$"),
    ({"rvt": "magnitude=6,distance=20", "base_motion": "outcrop"},
     "^base_motion: rvt gives a spectrum, not a motion's history to write at the base$"),
    ({"rvt": "magnitude=6,distance=20", "method": "linear", "motion_depth": 50.0},
     r"^motion_depth: 50 m is not a depth in the profile \(0 to 30 m, the base\)$"),
    ({"rvt": "magnitude=6,distance=20", "compare_with": "record.txt", "at": 0.0},
     "^compare_with: rvt gives peaks, not a history to compare with a record$"),
])
def test_bad_arguments_raise_value_error_naming_them(call, message):
    with pytest.raises(ValueError, match=message):
        dampmatch.site.run(**call)


def test_the_summary_records_the_version_the_arguments_and_every_file_read_with_its_digest(inputs):
    result = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", scale_pga=0.2)
    summary = result.summary
    assert summary["program"] == {"name": "dampmatch", "version": dampmatch.__version__}
    library = dampmatch.default_library_path()
    assert summary["options"] == {
        "profile": str(inputs / "profile.toml"), "motion": str(inputs / "burst.txt"), "scale_pga": 0.2,
        "motion_type": "outcrop", "method": "nonlinear", "library": os.path.abspath(library)}
    files = [(f["role"], f["path"], f["sha256"]) for f in summary["files"]]
    digest = lambda path: hashlib.sha256(Path(path).read_bytes()).hexdigest()
    assert files == [(role, str(path), digest(path)) for role, path in [
        ("profile", inputs / "profile.toml"), ("motion", inputs / "burst.txt"),
        ("model library", os.path.abspath(library))]]


def test_warnings_about_the_inputs_are_given_once_and_kept_in_the_summary():
    profile = tomllib.loads(PROFILE)
    profile["layer"][1]["unit_weight"] = 1900
    # In kg/m3: refused unless accepted, as the command does it.
    with pytest.raises(ValueError, match=r"unit_weight 1900 kN/m3 is heavier than any material .*"
                                         r"\(given in kg/m3\? 1900 kg/m3 is 18.6 kN/m3\); "
                                         r"accept_implausible=True runs it as given"):
        dampmatch.site.run(profile, method="linear")
    with pytest.warns(UserWarning) as caught:
        result = dampmatch.site.run(profile, method="linear", scale_pga=30, accept_implausible=True)
    messages = [str(w.message) for w in caught]
    expected = [
        "layer 2 (sand): unit_weight 1900 kN/m3 is heavier than any material",
        "scale_pga 30: a peak of more than 2 g",
    ]
    for text in expected:
        assert sum(text in m for m in messages) == 1, messages
        assert sum(text in w for w in result.summary["warnings"]) == 1, result.summary["warnings"]


@pytest.mark.skipif(not os.environ.get("COUNTING_MODEL"), reason="the test model library is not built")
def test_a_model_failure_raises_runtime_error_naming_time_sublayer_and_depth(inputs, monkeypatch):
    # The test model forwards to the built library and returns NaN at the 500th update.
    monkeypatch.setenv("COUNTING_MODEL_NAN_AT", "500")
    library = os.environ["COUNTING_MODEL"]
    result = run_command("site", inputs / "profile.toml", "--motion", inputs / "burst.txt", "--library", library,
                         "--out", inputs / "out")
    assert result.status == 1
    expected = result.err.strip().splitlines()[-1].removeprefix("dampmatch: ")
    with pytest.raises(RuntimeError) as raised:
        dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", library=library)
    assert str(raised.value) == expected
    assert expected.startswith("analysis stopped at t = ") and "sublayer" in expected and " m, layer" in expected


def test_output_depths_give_the_files_the_command_writes(inputs):
    result = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", method="linear",
                                motion_type="within", output_depths=[0, 4.5])
    assert [depth["depth_m"] for depth in result.depths] == [0.0, 4.5]
    assert result.depths[0]["accel_g"].tolist() == pytest.approx(result.surface_accel_g.tolist(), abs=1e-12)
    result.save(inputs / "out")
    histories = read_csv_columns((inputs / "out" / "depths" / "4.5m.csv").read_text())
    assert histories["stress_kpa"] == result.depths[1]["stress_kpa"].tolist()
    assert "outcrop_accel_g" in histories
    loops = read_csv_columns((inputs / "out" / "depths" / "4.5m_loops.csv").read_text())
    assert loops["strain_percent"] == result.depths[1]["path_strain_percent"].tolist()
    with pytest.raises(ValueError, match="output_depths: 500 m is not a depth in the profile"):
        dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", method="linear", output_depths=[500])


@pytest.mark.skipif(shutil.which("gnuplot") is None, reason="the report's pictures need gnuplot")
def test_save_with_report_writes_one_page_with_its_pictures_inline(tmp_path):
    result = dampmatch.site.run(method="linear")
    result.save(tmp_path / "out", report=True)
    page = (tmp_path / "out" / "report.html").read_text()
    assert page.startswith("<!DOCTYPE html>")
    assert page.count("<svg") >= 4 and "<script" not in page
    assert (tmp_path / "out" / "spectra.png").exists()


def test_a_realization_runs_as_its_study_runs_it_without_the_profiles_output_depths(inputs):
    # Rock drawn at 6 to 9 m: no realization reaches the profile's 11 m.
    (inputs / "varied.toml").write_text(PROFILE + "[output]\ndepths = [11.0]\n"
                                        "[variation]\nrealizations = 3\nrock_depth = [6.0, 9.0]\n")
    median = dampmatch.site.run(inputs / "varied.toml", inputs / "burst.txt", method="linear")
    assert [depth["depth_m"] for depth in median.depths] == [11.0]
    drawn = dampmatch.site.run(inputs / "varied.toml", inputs / "burst.txt", method="linear", realization=1)
    assert drawn.depths == [] and drawn.profile["depth_m"][-1] < 9
    with pytest.raises(ValueError, match="output_depths: 11 m is not a depth in the profile"):
        dampmatch.site.run(inputs / "varied.toml", inputs / "burst.txt", method="linear", realization=1,
                           output_depths=[11.0])
    # A seed beyond the generators' 64 bits is refused, not wrapped.
    for name, seed in (("variation_seed", 2 ** 64), ("variation_seed", -1), ("seed", 2 ** 64)):
        with pytest.raises(ValueError, match=f"{name}: {seed} is not a whole number from 0 to 18446744073709551615"):
            dampmatch.site.run(inputs / "varied.toml", method="linear", realization=1, **{name: seed})


def test_masing_libraries_by_name_or_from_the_profile_fit_each_layer_and_warn_of_the_missing_damping(inputs):
    with_library = inputs / "mkz.toml"
    with_library.write_text('library = "mkz"\n' + PROFILE)
    with pytest.warns(UserWarning, match="MKZ model dissipates nothing at small strains"):
        from_profile = dampmatch.site.run(with_library, inputs / "burst.txt")
    assert from_profile.summary["inputs"]["library"] == dampmatch._dampmatch.library_path("mkz")
    assert [layer["model_fit"][0]["model"] for layer in from_profile.summary["layers"]] == ["MKZ", "MKZ"]

    # library= over the profile's, and the command's files for the same run.
    damped = inputs / "damped.toml"
    damped.write_text('library = "mkz"\n' + PROFILE + "[damping]\nrayleigh = { damping = 1.0, frequencies = [1.0, 8.0] }\n")
    command = command_results(inputs / "command", damped, "--motion", inputs / "burst.txt", "--library", "gqh")
    result = dampmatch.site.run(damped, inputs / "burst.txt", library="gqh")
    assert not any("dissipates nothing" in w for w in result.summary["warnings"])
    result.save(inputs / "python")
    assert result_files(inputs / "python") == result_files(command)
    assert result.summary["layers"][0]["model_fit"][0]["model"] == "GQ/H"
    assert dampmatch._dampmatch.library_path("gqh").endswith("libdampmatch_gqh.so.0")
    assert dampmatch._dampmatch.library_path("default") == dampmatch.default_library_path()


def test_compare_libraries_gives_the_commands_comparison_bit_for_bit(inputs):
    damped = inputs / "damped.toml"
    damped.write_text(PROFILE + "[damping]\nrayleigh = { damping = 1.0, frequencies = [1.0, 8.0] }\n")
    # A library by path is named after its file.
    mine = inputs / "libmine.so"
    shutil.copy(dampmatch._dampmatch.library_path("mkz"), mine)
    libraries = ["default", "gqh", str(mine)]
    result = run_command("site", damped, "--motion", inputs / "burst.txt", "--scale-pga", "0.2", "--output-depths",
                         "0,6", "--compare-libraries", ",".join(libraries), "--out", inputs / "command")
    assert result.status == 0, result.err
    comparison = dampmatch.site.run(damped, inputs / "burst.txt", scale_pga=0.2, output_depths=[0, 6],
                                    compare_libraries=["default", "gqh", mine])
    assert comparison.libraries == list(comparison) == ["default", "gqh", "libmine"]
    assert comparison.methods == ["nonlinear"] * 3
    comparison.save(inputs / "python")

    command = inputs / "command"
    files = lambda directory: sorted(str(path.relative_to(directory)) for path in directory.rglob("*")
                                     if path.is_file())
    assert files(inputs / "python") == files(command)
    in_memory = comparison.files()
    assert sorted(in_memory) == [name for name in files(command) if not name.startswith(".")]
    for name in files(command):
        if name.endswith("summary.json"):
            run = name.split("/")[0]
            assert result_files(inputs / "python" / run) == result_files(command / run), run
            assert result_files(command / run)[1]["options"]["compare_libraries"] == f"default,gqh,{mine}"
        elif not name.startswith("."):
            assert (inputs / "python" / name).read_bytes() == (command / name).read_bytes(), name
            assert in_memory[name] == (command / name).read_bytes(), name
    assert comparison["gqh"].summary["layers"][0]["model_fit"][0]["model"] == "GQ/H"
    assert "model_fit" not in comparison["libmine"].summary["layers"][0]  # a path's model is not known
    columns = read_csv_columns((command / "comparison_spectra.csv").read_text())
    assert list(comparison.spectra) == list(columns) == ["period_s", "input_psa_g", "default_psa_g", "gqh_psa_g",
                                                         "libmine_psa_g"]
    assert comparison.spectra["gqh_psa_g"].tolist() == columns["gqh_psa_g"]


@pytest.mark.parametrize("given, message", [
    ({"compare_libraries": ["mkz"]}, "compare_libraries mkz: give two libraries or more"),
    ({"compare_libraries": ["mkz", "mkz"]}, "compare_libraries: mkz is the second library called mkz"),
    ({"compare_libraries": ["mkz", "gqh"], "library": "default"}, "library: compare_libraries names every library"),
    ({"compare_libraries": ["mkz", "gqh"], "method": "linear"},
     "method linear: compare_libraries runs the nonlinear method through each library"),
    ({"compare_libraries": ["mkz", "gqh"], "realization": 0}, "compare_libraries: not with a randomized study"),
    ({"compare_libraries": "mkz,gqh"}, "compare_libraries: 'mkz,gqh' is not a list of libraries"),
    ({"compare_libraries": ["mkz", 3]}, "compare_libraries: 3 is not a library's name or path"),
    ({"compare_libraries": ["mkz", "gqh"], "rvt": "magnitude=6,distance=20"}, "compare_libraries: rvt replaces"),
])
def test_compare_libraries_refuses_what_the_command_refuses(given, message):
    with pytest.raises(ValueError) as refused:
        dampmatch.site.run(**given)
    assert str(refused.value).startswith(message), refused.value


def surface_record(directory):
    """A linear run's surface motion of the built-in example, written as a
    record in g (to 17 digits, read back exactly), and the run."""
    run = dampmatch.site.run(method="linear")
    path = directory / "surface-record.txt"
    path.write_text("".join(f"{t!r} {a!r}\n" for t, a in zip(run.time_s, run.surface_accel_g)))
    return path, run


def test_a_motion_compared_with_itself_scores_ten_everywhere_and_a_bad_depth_is_the_commands_refusal(tmp_path):
    record, run = surface_record(tmp_path)
    # -0 is the surface, as 0 is.
    result = dampmatch.site.run(method="linear", compare_with=record, at=-0.0)
    comparison = result.record_comparison
    assert run.record_comparison is None
    assert comparison["depth_m"] == 0.0 and math.copysign(1, comparison["depth_m"]) == 1
    fit = comparison["goodness_of_fit"]
    assert fit["overall"] == pytest.approx(10, abs=1e-9)
    assert [c["key"] for c in fit["criteria"]] == [
        "arias_duration", "energy_duration", "arias_intensity", "energy_integral", "pga", "pgv", "pgd",
        "response_spectra", "fourier_spectra", "cross_correlation"]
    scores = [c["score"] for c in fit["criteria"]] + [fit["unfiltered"]["mean"]]
    scores += [score for band in fit["bands"] for score in band["scores"].values()]
    assert len(fit["bands"]) >= 5 and scores == pytest.approx([10] * len(scores), abs=1e-9)
    for kind in ("psa", "fourier"):
        assert comparison["residuals"][kind]["count"] > 10
        assert comparison["residuals"][kind]["mean"] == pytest.approx(0, abs=1e-9)
    np.testing.assert_allclose(comparison["psa_residual"], 0, atol=1e-9)
    np.testing.assert_allclose(comparison["fourier_residual"], 0, atol=1e-9)
    # The run's motion at the record's depth, which joins the output depths.
    assert [depth["depth_m"] for depth in result.depths] == [0.0]
    np.testing.assert_array_equal(comparison["computed_accel_g"], result.depths[0]["accel_g"])
    np.testing.assert_array_equal(comparison["recorded_accel_g"], run.surface_accel_g)
    # The record is part of what the run read, and of summary.json.
    assert result.summary["record_comparison"] == {
        key: value for key, value in comparison.items() if not isinstance(value, np.ndarray)}
    assert result.summary["options"]["compare_with"] == str(record) and result.summary["options"]["at"] == 0
    assert [f["role"] for f in result.summary["files"]][-1] == "recorded motion"
    result.save(tmp_path / "out")
    spectra = read_csv_columns((tmp_path / "out" / "record_spectra.csv").read_text())
    assert spectra["residual"] == comparison["psa_residual"].tolist()
    # Below the base: the command's refusal, the option spelt as Python spells it.
    for depth in ("31", "-1"):
        message = command_error("site", "--method", "linear", "--compare-with", record, "--at", depth,
                                "--out", tmp_path / "refused")
        assert message.startswith("--at: " + depth + " m is not a depth in the profile"), message
        with pytest.raises(ValueError) as refused:
            dampmatch.site.run(method="linear", compare_with=record, at=float(depth))
        assert str(refused.value) == message.removeprefix("--")


def test_method_all_with_a_downhole_motion_runs_the_nonlinear_column_down_to_it(inputs):
    out = inputs / "all"
    result = run_command("site", inputs / "profile.toml", "--motion", inputs / "burst.txt", "--motion-type", "within",
                         "--motion-depth", "4.5", "--method", "all", "--output-depths", "2,8", "--out", out)
    assert result.status == 0, result.err
    assert ("column   the nonlinear column ends at the within motion's depth, 4.5 m, on a rigid base that moves with "
            "it") in result.out
    assert ("dampmatch: warning: no nonlinear results at 8 m: the nonlinear column ends at the within motion's depth, "
            "4.5 m, on a rigid base\n") in result.err
    assert sorted(path.name for path in (out / "nonlinear" / "depths").glob("*.csv")) == [
        "2m.csv", "2m_loops.csv", "2m_spectra.csv"]
    assert (out / "linear" / "depths" / "8m.csv").is_file()
    # The nonlinear column's rows end at 4.5 m, the others' go on; Python's columns hold NaN where the file's
    # cells are empty.
    lines = (out / "comparison_profile.csv").read_text().strip().splitlines()
    names = lines[0].split(",")
    rows = [dict(zip(names, line.split(","))) for line in lines[1:]]
    assert all((row["nonlinear_max_strain_percent"] == "") == (float(row["top_m"]) >= 4.5) for row in rows)
    comparison = dampmatch.site.run(inputs / "profile.toml", inputs / "burst.txt", motion_type="within",
                                    motion_depth=4.5, method="all", output_depths=[2, 8])
    column = comparison.profile["nonlinear_max_strain_percent"]
    assert [str(value) if value == value else "" for value in column.tolist()] == [
        "" if row["nonlinear_max_strain_percent"] == "" else repr(float(row["nonlinear_max_strain_percent"]))
        for row in rows]


def test_the_profiles_input_depth_is_where_the_motion_is_given_unless_motion_depth_says_otherwise(inputs):
    (inputs / "downhole.toml").write_text(PROFILE + "[input]\ndepth = 4.5\n")
    motion = ["--motion", inputs / "burst.txt", "--motion-type", "within", "--method", "linear"]
    surface = lambda directory: (directory / "surface.csv").read_bytes()
    given = command_results(inputs / "given", inputs / "profile.toml", *motion, "--motion-depth", "4.5")
    from_profile = command_results(inputs / "from-profile", inputs / "downhole.toml", *motion)
    over = command_results(inputs / "over", inputs / "downhole.toml", *motion, "--motion-depth", "12")
    at_base = command_results(inputs / "at-base", inputs / "profile.toml", *motion)
    assert surface(from_profile) == surface(given) != surface(at_base)
    assert surface(over) == surface(at_base)
    assert json.loads((from_profile / "summary.json").read_text())["inputs"]["motion_depth_m"] == 4.5
    run = lambda profile, **given: dampmatch.site.run(inputs / profile, inputs / "burst.txt", motion_type="within",
                                                      method="linear", **given)
    run("downhole.toml").save(inputs / "python")
    assert surface(inputs / "python") == surface(given)
    run("downhole.toml", motion_depth=12).save(inputs / "python")
    assert surface(inputs / "python") == surface(at_base)
    # The nonlinear method and rvt take it as --motion-depth gives it.
    nonlinear = ["--motion", inputs / "burst.txt", "--motion-type", "within"]
    assert (surface(command_results(inputs / "nl-profile", inputs / "downhole.toml", *nonlinear))
            == surface(command_results(inputs / "nl-given", inputs / "profile.toml", *nonlinear, "--motion-depth", "4.5"))
            != surface(command_results(inputs / "nl-base", inputs / "profile.toml", *nonlinear)))
    assert (json.loads((inputs / "nl-profile" / "summary.json").read_text())["inputs"]["nonlinear_column_base"]
            == {"depth_m": 4.5, "rigid": True, "note": "the nonlinear column ends at the within motion's depth, 4.5 m, "
                "on a rigid base that moves with it (a vertical array's downhole record); nothing below it is computed"})
    rvt = lambda profile, **given: dampmatch.site.run(inputs / profile, rvt="magnitude=6,distance=20", method="linear",
                                                      motion_type="within", **given).surface_psa_g.tolist()
    assert rvt("downhole.toml") == rvt("profile.toml", motion_depth=4.5) != rvt("profile.toml")
    # A depth the nonlinear column cannot take names the profile's key.
    (inputs / "surface.toml").write_text(PROFILE + "[input]\ndepth = 0.0\n")
    message = command_error("site", inputs / "surface.toml", *nonlinear, "--out", inputs / "out")
    assert message.startswith(f"{inputs / 'surface.toml'}: [input] depth 0: a within motion at the surface leaves "
                              "the nonlinear column no height"), message
    with pytest.raises(ValueError) as raised:
        dampmatch.site.run(inputs / "surface.toml", inputs / "burst.txt", motion_type="within")
    assert str(raised.value) == message.replace("--base-motion", "base_motion")


# Ctrl-C at the terminal (SIGINT to the process group) while a call runs in
# C++: the call stops within a step, raises KeyboardInterrupt saying what was
# kept, leaves the previous set as it was and no half-built one beside it, and
# the next call runs as if nothing had happened. The run would take far
# longer than the wait allows (200 m of 50 Hz sublayers under an M 7.5 motion
# of 86 s); the report's pictures wait on a gnuplot that never answers, which
# the same Ctrl-C ends.
INTERRUPTED = """\
import sys
import dampmatch.site

case, out, profile = sys.argv[1:]
dampmatch.site.run(method="linear").save(out)
result = dampmatch.site.run(method="linear")
print("running", flush=True)
try:
    if case == "run":
        dampmatch.site.run(profile, magnitude=7.5)
    else:
        result.save(out, report=True)
except KeyboardInterrupt as interrupted:
    print(interrupted, flush=True)
    print(dampmatch.site.run(method="linear").method, flush=True)
    sys.exit(130)
"""

LONG_PROFILE = """\
[[layer]]
thickness = 200.0
unit_weight = 18.0
vs = 200.0
curves = "example"
[bedrock]
vs = 760.0
unit_weight = 22.0
[discretization]
max_frequency = 50
wavelength_fraction = 0.05
"""


def directory_contents(directory):
    return {path.relative_to(directory): path.read_bytes() for path in sorted(directory.rglob("*")) if path.is_file()}


@pytest.mark.parametrize("case, said", [
    ("run", "interrupted: nothing is written"),
    ("save", "interrupted: the previous results in {out} are kept"),
])
def test_ctrl_c_stops_the_call_and_keeps_the_previous_results(tmp_path, case, said):
    import signal
    import subprocess
    import sys
    import time

    (tmp_path / "script.py").write_text(INTERRUPTED)
    (tmp_path / "long.toml").write_text(LONG_PROFILE)
    hanging = tmp_path / "bin"
    hanging.mkdir()
    (hanging / "gnuplot").write_text("#!/bin/sh\nexec sleep 600\n")
    (hanging / "gnuplot").chmod(0o755)
    environment = dict(os.environ, PATH=f"{hanging}{os.pathsep}{os.environ['PATH']}")
    out = tmp_path / "out"
    script = subprocess.Popen([sys.executable, tmp_path / "script.py", case, out, tmp_path / "long.toml"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=environment,
                              start_new_session=True)
    try:
        assert script.stdout.readline() == "running\n", script.stderr.read()
        previous = directory_contents(out)
        time.sleep(1)  # into the C++ call
        os.killpg(script.pid, signal.SIGINT)
        stdout, stderr = script.communicate(timeout=20)
    finally:
        if script.poll() is None:
            os.killpg(script.pid, signal.SIGKILL)
            script.wait()
    assert script.returncode == 130, stderr
    assert stdout == said.format(out=out) + "\nlinear\n"
    assert directory_contents(out) == previous
    assert sorted(entry.name for entry in tmp_path.iterdir()) == ["bin", "long.toml", "out", "script.py"]
