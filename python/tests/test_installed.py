"""The package as `cmake --install` lays it out: imported from the prefix, it
loads the model library installed beside it, not the build tree's."""
import os
from pathlib import Path

import numpy as np
import pytest

import dampmatch
import dampmatch.site

PREFIX = Path(os.environ["DAMPMATCH_INSTALLED_PREFIX"]).resolve()


def test_the_installed_package_runs_on_the_installed_library():
    assert Path(dampmatch.__file__).resolve().is_relative_to(PREFIX)
    library = Path(dampmatch.default_library_path())
    assert library.parent.resolve() == (PREFIX / os.environ["DAMPMATCH_INSTALLED_LIBDIR"]).resolve()
    with dampmatch.Layer(dampmatch.CurveSet.example(), gmax=100.0) as layer:
        assert layer.library == str(library)
        assert layer.run(np.array([0.0, 1e-6]))[1] == pytest.approx(1e-4, rel=1e-6)  # G/Gmax 1 at small strain
    t = np.arange(200) * 0.01
    result = dampmatch.site.run(None, 0.05 * np.sin(2 * np.pi * 2 * t), dt=0.01)
    assert result.summary["inputs"]["library"] == str(library)
