"""The dampmatch soil model and its site-response analysis, from Python.

Everything runs in the same C++ code as the ``dampmatch`` command, and the
model is reached only through the five entry points of its library (the one
beside this package by default, any other with ``library=``).

- :class:`CurveSet`: 15 strains (%), G/Gmax and damping (%) for one layer,
  with ``check()`` and ``measure()``.
- :class:`Layer`: one layer of the model: ``trial``, ``accept``, ``discard``
  and ``run`` over an array of strains.
"""
from ._dampmatch import CurveSet, Finding, Layer, default_library_path

__all__ = ["CurveSet", "Finding", "Layer", "default_library_path"]
