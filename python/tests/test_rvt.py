"""dampmatch.site.run(..., rvt=...) gives the command's --rvt results bit for
bit, takes the RVT input as a string or a dict, and refuses a motion beside it."""
import json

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


def test_a_dict_spec_is_the_string_spec():
    as_dict = dampmatch.site.run(rvt={"magnitude": 6, "distance": 10, "peak_factor": "vanmarcke"}, method="linear")
    as_text = dampmatch.site.run(rvt="magnitude=6,distance=10,peak_factor=vanmarcke", method="linear")
    np.testing.assert_array_equal(as_dict.surface_psa_g, as_text.surface_psa_g)
    assert as_dict.summary["peak_factor"]["method"] == "vanmarcke"
    assert "g_gmax" not in as_dict.profile


@pytest.mark.parametrize("arguments, says", [
    ({"method": "nonlinear"}, "rvt runs 'linear' or 'equivalent-linear' only"),
    ({"seed": 3}, "seed: rvt replaces the motion"),
    ({"rvt": "magnitude=6.5,kappa=1"}, "unknown key 'kappa'"),
])
def test_what_does_not_go_with_rvt_is_refused(arguments, says):
    arguments = {"rvt": "magnitude=6.5", **arguments}
    with pytest.raises(ValueError, match=says):
        dampmatch.site.run(**arguments)
