"""dampmatch.site.run(..., rvt=...) gives the command's --rvt results bit for
bit, takes the RVT input as a string or a dict, and refuses a motion beside it;
a profile's [rvt] makes its runs RVT runs, rvt going over it key by key."""
import json
import re

import numpy as np
import pytest

import dampmatch.site
from conftest import read_csv_columns, run_command


def test_an_rvt_run_matches_the_command_file_for_file(tmp_path):
    result = dampmatch.site.run(rvt="magnitude=6.5,distance=20")
    assert result.method == "equivalent-linear"
    command = run_command("site", "--rvt", "magnitude=6.5,distance=20", "--out", tmp_path / "command")
    assert command.status == 0, command.err
    result.save(tmp_path / "python")
    for name in ("spectra.csv", "fas.csv", "profile.csv"):
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "command" / name).read_bytes(), name
    spectra = read_csv_columns((tmp_path / "command" / "spectra.csv").read_text())
    np.testing.assert_allclose(result.surface_psa_g, spectra["surface_psa_g"], rtol=1e-7)  # 8 digits in the file
    assert result.summary["peak_factor"]["method"] == "cartwright-longuet-higgins"
    assert json.loads((tmp_path / "command" / "summary.json").read_text())["surface_pga_g"] == result.surface_pga_g


def test_a_complex_modulus_chosen_gives_the_commands_files_and_the_default_is_seed(tmp_path):
    result = dampmatch.site.run(rvt="magnitude=6.5,distance=20", complex_modulus="udaka")
    command = run_command("site", "--rvt", "magnitude=6.5,distance=20", "--complex-modulus", "udaka",
                          "--out", tmp_path / "command")
    assert command.status == 0, command.err
    result.save(tmp_path / "python")
    for name in ("spectra.csv", "fas.csv", "profile.csv"):
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "command" / name).read_bytes(), name
    assert json.loads((tmp_path / "command" / "summary.json").read_text())["options"]["complex_modulus"] == "udaka"
    default = dampmatch.site.run(rvt="magnitude=6.5,distance=20")
    assert dampmatch.site.run(rvt="magnitude=6.5,distance=20", complex_modulus="seed").surface_pga_g == \
        default.surface_pga_g
    assert result.surface_pga_g != default.surface_pga_g


def test_a_dict_spec_is_the_string_spec():
    as_dict = dampmatch.site.run(rvt={"magnitude": 6, "distance": 10, "peak_factor": "vanmarcke"}, method="linear")
    as_text = dampmatch.site.run(rvt="magnitude=6,distance=10,peak_factor=vanmarcke", method="linear")
    np.testing.assert_array_equal(as_dict.surface_psa_g, as_text.surface_psa_g)
    assert as_dict.summary["peak_factor"]["method"] == "vanmarcke"
    assert "g_gmax" not in as_dict.profile


def test_the_durations_and_the_point_source_choices_reach_the_run_as_dict_or_text():
    choices = {"magnitude": 6, "distance": 60, "stress_drop": 50, "kappa": 0.03, "q0": 200, "eta": 0.5, "hinge": 40,
               "crustal_amplification": "generic-rock", "peak_factor": "vanmarcke",
               "duration_model": "boore-thompson-2015", "region": "wna", "site_duration": "wang-rathje-2018"}
    as_dict = dampmatch.site.run(rvt=choices, method="linear")
    as_text = dampmatch.site.run(rvt=",".join(f"{key}={value}" for key, value in choices.items()), method="linear")
    np.testing.assert_array_equal(as_dict.surface_psa_g, as_text.surface_psa_g)
    default = dampmatch.site.run(rvt={"magnitude": 6, "distance": 60}, method="linear")
    assert not np.array_equal(as_dict.surface_psa_g, default.surface_psa_g)
    durations = as_dict.summary["peak_factor"]
    assert durations["duration_model"] == "boore-thompson-2015" and durations["duration_region"] == "wna"
    assert len(durations["site_duration"]["modes"]) == 3
    assert "duration_model" not in default.summary["peak_factor"]
    assert as_dict.summary["motion"]["name"] == ("point source M6 at 60 km, stress drop 50 bar, kappa 0.03 s, "
                                                 "Q 200 f^0.5, 1/R to 40 km then 1/sqrt(R), generic-rock crustal "
                                                 "amplification")


@pytest.mark.parametrize("arguments, says", [
    ({"method": "nonlinear"}, "rvt runs 'linear' or 'equivalent-linear' only"),
    ({"seed": 3}, "seed: rvt replaces the motion"),
    ({"rvt": "magnitude=6.5,depth=8"}, "unknown key 'depth'"),
])
def test_what_does_not_go_with_rvt_is_refused(arguments, says):
    arguments = {"rvt": "magnitude=6.5", **arguments}
    with pytest.raises(ValueError, match=says):
        dampmatch.site.run(**arguments)


def write_fas_table(path, result):
    """The input FAS of `result` as a table in g·s."""
    rows = zip(result.frequency_hz, result.input_fas_g_s)
    path.write_text("Frequency (Hz),FAS (g s)\n" + "".join(f"{f!r},{a!r}\n" for f, a in rows))
    return path


def test_dict_values_are_taken_whole_so_a_file_name_may_hold_a_comma(tmp_path):
    source = dampmatch.site.run(rvt="magnitude=6,distance=15", method="linear")
    plain = write_fas_table(tmp_path / "fas.csv", source)
    comma = write_fas_table(tmp_path / "site 1,2.csv", source)
    from_plain = dampmatch.site.run(rvt={"fas": plain, "duration": 6}, method="linear")
    from_comma = dampmatch.site.run(rvt={"fas": str(comma), "duration": 6}, method="linear")
    np.testing.assert_array_equal(from_comma.surface_psa_g, from_plain.surface_psa_g)
    assert from_comma.summary["files"][-1]["path"].endswith("site 1,2.csv")
    with pytest.raises(ValueError, match=re.escape(f"rename '{comma}', or give the keys as a dict")):
        dampmatch.site.run(rvt=f"fas={comma},duration=6", method="linear")


@pytest.mark.parametrize("value, says", [
    ({"fas": "{plain},peak_factor=vanmarcke", "duration": 6}, "peak_factor=vanmarcke: cannot open"),
    ({"fas": "{plain}", "duration": "6,magnitude=9"}, "rvt: duration=6,magnitude=9 is not a finite number"),
    ({"fas": "{plain}", "duration": True}, "rvt: duration=True is not a number, a text or a path"),
])
def test_a_dict_value_with_a_comma_adds_no_key(tmp_path, value, says):
    plain = write_fas_table(tmp_path / "fas.csv", dampmatch.site.run(rvt="magnitude=6", method="linear"))
    value = {key: item.format(plain=plain) if isinstance(item, str) else item for key, item in value.items()}
    with pytest.raises(ValueError, match=re.escape(says)):
        dampmatch.site.run(rvt=value, method="linear")


def test_a_target_the_fit_misses_is_a_warning_and_in_the_summary(tmp_path):
    source = dampmatch.site.run(rvt="magnitude=6.5,distance=20", method="linear")
    psa = source.input_psa_g.copy()
    psa[50] *= 10
    target = tmp_path / "spike.csv"
    target.write_text("".join(f"{t!r},{a!r}\n" for t, a in zip(source.period_s, psa)))
    with pytest.warns(UserWarning, match="the compatible FAS misses the target PSA by up to"):
        result = dampmatch.site.run(rvt={"psa": target, "duration": 6}, method="linear")
    assert result.warnings == result.summary["warnings"]
    assert len(result.warnings) == 1 and result.warnings[0].startswith(f"{target}: the compatible FAS misses")


PROFILE = {"title": "clay over rock",
           "layer": [{"thickness": 12.0, "unit_weight": 18.0, "vs": 220.0, "curves": "example"}],
           "bedrock": {"vs": 900.0, "unit_weight": 22.0, "damping": 1.0}}


def test_a_profiles_rvt_table_runs_as_the_command_runs_it_and_rvt_goes_over_it(tmp_path):
    own = {"magnitude": 6, "distance": 15.5, "peak_factor": "vanmarcke"}
    profile = dict(PROFILE, rvt=own)
    result = dampmatch.site.run(profile)
    assert isinstance(result, dampmatch.site.RvtResult) and result.method == "equivalent-linear"
    path = tmp_path / "rvt.toml"
    path.write_text('title = "clay over rock"\n[[layer]]\nthickness = 12.0\nunit_weight = 18.0\nvs = 220.0\n'
                    'curves = "example"\n[bedrock]\nvs = 900.0\nunit_weight = 22.0\ndamping = 1.0\n'
                    '[rvt]\nmagnitude = 6\ndistance = 15.5\npeak_factor = "vanmarcke"\n')
    command = run_command("site", path, "--out", tmp_path / "command")
    assert command.status == 0, command.err
    result.save(tmp_path / "python")
    for name in ("spectra.csv", "fas.csv", "profile.csv"):
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "command" / name).read_bytes(), name
    over = dampmatch.site.run(path, rvt={"magnitude": 7}, method="linear")
    whole = dampmatch.site.run(PROFILE, rvt=dict(own, magnitude=7), method="linear")
    np.testing.assert_array_equal(over.surface_psa_g, whole.surface_psa_g)
    with pytest.raises(ValueError, match=re.escape("motion: the profile's [rvt] replaces the motion")):
        dampmatch.site.run(profile, tmp_path / "a.csv")
    with pytest.raises(ValueError, match=re.escape("rvt: magnitude=12 is outside 3 to 9")):
        dampmatch.site.run(dict(PROFILE, rvt={"magnitude": 12}), rvt={"magnitude": 7})
