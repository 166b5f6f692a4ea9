"""The dampmatch soil model and its site-response analysis, from Python.

Everything runs in the same C++ code as the ``dampmatch`` command, and the
model is reached only through the five entry points of its library (the one
beside this package by default, any other with ``library=``).

- :class:`CurveSet`: 15 strains (%), G/Gmax and damping (%) for one layer,
  from a file, 45 values, three arrays or the Darendeli and Menq models,
  with ``check()`` and ``measure()``.
- :class:`Layer`: one layer of the model: ``trial``, ``accept``, ``discard``
  and ``run`` over an array of strains.
- :mod:`dampmatch.site`: one site-response analysis, ``site.run(...)``.
- :mod:`dampmatch.batch`: many analyses on a Dask cluster.
"""
from ._dampmatch import CurveSet, Finding, Layer, __version__, default_library_path

__all__ = ["CurveSet", "Finding", "Layer", "__version__", "default_library_path"]
