"""dampmatch.Layer drives the model as the command's `drive` does, bit for bit,
and reports bad input as the command does."""
import math
import re
import shutil

import numpy as np
import pytest

import dampmatch
from conftest import FIXTURES, command_error, read_csv_columns, run_command


def earthquake_like_strains(count, seed):
    """A seeded random walk in strain with growing and decaying cycles: many
    reversals, inner loops and returns to the backbone."""
    rng = np.random.default_rng(seed)
    t = np.arange(count)
    envelope = 0.004 * np.sin(np.pi * t / count) ** 2
    return envelope * np.sin(0.21 * t) + 0.0008 * np.cumsum(rng.standard_normal(count)) / math.sqrt(count)


@pytest.mark.parametrize("curves, command_file", [
    (dampmatch.CurveSet.example(), None),
    (dampmatch.CurveSet(FIXTURES / "example_values.txt"), FIXTURES / "example_values.txt"),
    (dampmatch.CurveSet(FIXTURES / "damping_overshoot.csv"), FIXTURES / "damping_overshoot.csv"),
])
def test_run_gives_the_drive_commands_stresses_bit_for_bit(tmp_path, curves, command_file):
    strains = earthquake_like_strains(3000, seed=7)
    history = tmp_path / "history.txt"
    history.write_text("".join(f"{s!r}\n" for s in strains))
    args = ["drive", "--gmax", "60000", "--strains", history] + ([command_file] if command_file else [])
    result = run_command(*args)
    assert result.status == 0, result.err
    expected = read_csv_columns(result.out)

    with dampmatch.Layer(curves, gmax=60000) as layer:
        stresses = layer.run(strains)

    assert expected["strain_ratio"] == strains.tolist()
    assert stresses.tolist() == expected["stress"]


def test_trial_and_accept_one_at_a_time_match_run_and_a_discarded_trial_leaves_no_trace():
    strains = earthquake_like_strains(800, seed=3)
    with dampmatch.Layer(dampmatch.CurveSet.example(), gmax=100.0) as whole:
        expected = whole.run(strains)
    with dampmatch.Layer(dampmatch.CurveSet.example(), gmax=100.0) as layer:
        stresses = []
        for strain in strains:
            layer.trial(-3 * strain)  # tried, then thrown away
            layer.discard()
            stresses.append(layer.trial(strain))
            layer.accept()
    assert stresses == expected.tolist()


def test_accepted_state_reports_the_largest_strain_and_the_reversal_direction():
    with dampmatch.Layer(dampmatch.CurveSet.example()) as layer:
        assert layer.reversal_direction == 0
        layer.run(np.linspace(0, 0.002, 21))
        assert layer.max_abs_strain == 0.002
        assert layer.reversal_direction == -1  # loading upwards: a decrease reverses
        layer.run(np.linspace(0.002, 0.001, 11))
        assert layer.max_abs_strain == 0.002
        assert layer.reversal_direction == 1
        assert layer.strain == 0.001


def test_values_and_an_explicit_copy_of_the_library_give_the_same_layer(tmp_path):
    copy = tmp_path / "libmodel-copy.so"
    shutil.copyfile(dampmatch.default_library_path(), copy)
    strains = earthquake_like_strains(500, seed=11)
    with dampmatch.Layer(dampmatch.CurveSet.example()) as by_default, \
            dampmatch.Layer(list(dampmatch.CurveSet.example().values), library=str(copy)) as by_copy:
        assert by_copy.library == str(copy)
        assert by_default.run(strains).tolist() == by_copy.run(strains).tolist()


def test_a_curve_set_with_check_errors_runs_only_when_forced():
    curves = dampmatch.CurveSet(FIXTURES / "ratio_above_one.csv")
    with pytest.raises(ValueError, match=r"ratio_above_one.csv: 1 check error \(see CurveSet.check\(\)\); "
                                         "force=True runs the model on it anyway"):
        dampmatch.Layer(curves)
    with dampmatch.Layer(curves, force=True) as layer:
        assert layer.run(np.array([0.0, 1e-6])).tolist()[0] == 0.0


def test_a_closed_layer_refuses_further_calls():
    layer = dampmatch.Layer(dampmatch.CurveSet.example())
    with layer:
        layer.trial(0.001)
    assert layer.closed
    for call in (lambda: layer.trial(0.001), layer.accept, layer.discard, lambda: layer.run(np.zeros(3))):
        with pytest.raises(ValueError, match="the layer is closed"):
            call()
    layer.close()  # twice is harmless


@pytest.mark.parametrize("file, options", [
    ("not_a_number.csv", []),
    ("fourteen_rows.csv", []),
    ("missing.csv", []),
    (None, ["--library", "/nonexistent/libmodel.so"]),
])
def test_bad_input_raises_value_error_with_the_commands_message(fixture_file, file, options):
    strains = fixture_file("history_strains.txt")
    curve_args = [fixture_file(file)] if file else []
    expected = command_error("drive", *curve_args, *options, "--strains", strains)
    library = options[1] if options else None
    with pytest.raises(ValueError) as raised:
        curves = dampmatch.CurveSet(fixture_file(file)) if file else dampmatch.CurveSet.example()
        dampmatch.Layer(curves, library=library)
    assert str(raised.value) == expected


@pytest.mark.parametrize("make, message", [
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example(), gmax=-1.0), "gmax: -1 is not a positive number"),
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example(), gmax=math.nan), "gmax: nan is not a positive number"),
    (lambda: dampmatch.Layer([0.1] * 44), "values: 44 values, expected 45"),
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example()).run(np.zeros((2, 2))),
     "strains: an array of 2 dimensions, expected one"),
    # The model would keep the previous stress for these, a result that looks like one.
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example()).run([1e-4, math.nan, 2e-4]),
     "strains[1]: nan is not a finite strain"),
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example()).run(np.array([0.0, 1e-4, -math.inf])),
     "strains[2]: -inf is not a finite strain"),
    (lambda: dampmatch.Layer(dampmatch.CurveSet.example()).trial(math.inf), "strain: inf is not a finite strain"),
])
def test_bad_arguments_raise_value_error_naming_them(make, message):
    with pytest.raises(ValueError, match="^" + re.escape(message)):
        make()
