"""A batch case's key: a hash of everything that decides its result, so that
a batch run again reruns exactly the cases whose inputs changed."""
import functools
import hashlib
import json
import os
import stat
import tomllib
from pathlib import Path

from . import toml_files
from .batch_cases import LIBRARY_NAMES, CasesError

# Bumped when what goes into a key changes, so that older keys never match.
_KEY_FORM = 1
_digests = {}


def file_digest(path):
    """SHA-256 of a file's bytes, or a note of why it cannot be read (the case
    then fails, and runs again once the file is there). Kept while the file's
    size, time and inode stay, so that a motion shared by many cases is read
    once. A pipe or device is not read here (it would be consumed, or never
    end): its note differs on every run, so that its cases always run."""
    try:
        # Non-blocking, so that opening a pipe without a writer returns.
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        return f"unreadable: {error.strerror}"
    with os.fdopen(descriptor, "rb") as file:
        status = os.fstat(descriptor)
        if not stat.S_ISREG(status.st_mode):
            return f"not a regular file, read anew by each run ({os.urandom(8).hex()})"
        seen = (path, status.st_dev, status.st_ino, status.st_size, status.st_mtime_ns)
        if seen not in _digests:
            digest = hashlib.sha256()
            try:
                while block := file.read(1 << 20):
                    digest.update(block)
            except OSError as error:
                return f"unreadable: {error.strerror}"
            _digests[seen] = digest.hexdigest()
    return _digests[seen]


def curve_files(profile):
    """The curve-set files a profile file names, as the profile reader
    resolves them (relative to the profile); none when it does not parse (its
    case fails with the reader's message). A profile past the bounds of a
    TOML file is not parsed here either: CasesError."""
    if not os.path.isfile(profile):  # a pipe would wait for a writer
        return []
    try:
        table = toml_files.load(profile, "profile file")
    except toml_files.BoundsError as error:
        raise CasesError(str(error)) from None
    except (OSError, tomllib.TOMLDecodeError, UnicodeDecodeError):
        return []
    layers = table.get("layer", [])
    names = []
    for layer in layers if isinstance(layers, list) else []:
        curves = layer.get("curves") if isinstance(layer, dict) else None
        if isinstance(curves, dict) and isinstance(curves.get("file"), str):
            names.append(str(Path(profile).parent / curves["file"]))
    return names


def profile_library(profile):
    """The profile file's own ``library`` as the profile reader takes it (a
    name as it is, a path relative to the profile); None when it gives none
    or does not parse (its case then fails with the reader's message)."""
    if profile is None or not os.path.isfile(profile):
        return None
    try:
        table = toml_files.load(profile, "profile file")
    except toml_files.BoundsError as error:
        raise CasesError(str(error)) from None
    except (OSError, tomllib.TOMLDecodeError, UnicodeDecodeError):
        return None
    library = table.get("library")
    if not isinstance(library, str) or not library:
        return None
    return library if library in LIBRARY_NAMES else str(Path(profile).parent / library)


@functools.cache
def program():
    """The program that computes a case: its version and the bytes of the
    extension module that holds the analysis, taken once, as the module
    loaded in this process stays what it was whatever becomes of its file."""
    from . import _dampmatch

    return {"version": _dampmatch.__version__, "module": file_digest(_dampmatch.__file__)}


def case_inputs(case):
    """What decides a case's result, with every file as the digest of its
    bytes: the record kept beside its results."""
    from . import _dampmatch

    profile = "built-in example"
    if case.profile is not None:
        profile = {"file": case.profile, "sha256": file_digest(case.profile),
                   "curves": [{"file": name, "sha256": file_digest(name)} for name in curve_files(case.profile)]}
    motion = {"built-in": case.motion.source()}
    if case.motion.rvt is not None:
        motion = {"rvt": case.motion.rvt,
                  "files": [{"file": name, "sha256": file_digest(name)} for name in case.motion.rvt_files()]}
    elif case.motion.file is not None:
        motion = {"file": case.motion.file, "sha256": file_digest(case.motion.file), "dt": case.motion.dt,
                  "units": case.motion.units}
    # Left out without one, so that the keys of cases without stay as they were.
    record = None
    if case.record is not None:
        record = {"file": case.record.file, "sha256": file_digest(case.record.file), "at": case.record.at,
                  "dt": case.record.dt, "units": case.record.units}
    inputs = {"key_form": _KEY_FORM, "program": program(), "profile": profile, "motion": motion,
              "scale": case.scale, "method": case.method, "motion_type": case.motion_type,
              "realization": case.realization, "variation_seed": case.variation_seed,
              "complex_modulus": case.complex_modulus, "record": record,
              "motion_depth": case.motion_depth, "max_amplification": case.max_amplification,
              "base_motion": case.base_motion, "accept_implausible": case.accept_implausible or None}
    if case.compare_libraries is not None:
        # In the key only when given, so that the keys of cases without stay
        # as they were; each library as `library` is, by its bytes.
        inputs["compare_libraries"] = [_library_record(library) for library in case.compare_libraries]
    elif case.method == "nonlinear":
        inputs["library"] = _library_record(case.library or profile_library(case.profile))
    return _without_none(inputs)


def _library_record(choice):
    """A model library as a key holds it: the library's bytes decide the
    result, whichever way it is named (None: the default)."""
    from . import _dampmatch

    path = _dampmatch.library_path(choice) if choice else _dampmatch.default_library_path()
    return {"name": choice if choice in LIBRARY_NAMES else None, "file": path, "sha256": file_digest(path)}


def sent_files(inputs):
    """The user's files in a case's inputs record (from case_inputs), path to
    the SHA-256 its key took: what a worker is sent to read instead of its own
    disk. The package's own model library is the worker's."""
    from . import _dampmatch

    files = {}

    def walk(value):
        if isinstance(value, dict):
            if isinstance(value.get("file"), str) and "sha256" in value:
                files[value["file"]] = value["sha256"]
            for item in value.values():
                walk(item)
        elif isinstance(value, list):
            for item in value:
                walk(item)

    walk({key: value for key, value in inputs.items() if key != "program"})
    files.pop(_dampmatch.default_library_path(), None)
    return files


def file_bytes(path):
    """A regular file's bytes, or None when it cannot be read (as file_digest
    reads it: a pipe or a device is not)."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError:
        return None
    with os.fdopen(descriptor, "rb") as file:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            return None
        try:
            return file.read()
        except OSError:
            return None


def _without_none(record):
    # What is not given is left out: a result file holds no null.
    if isinstance(record, dict):
        return {key: _without_none(value) for key, value in record.items() if value is not None}
    return record


def case_key(inputs):
    """The key of a case's inputs (from case_inputs): SHA-256 of their
    canonical JSON."""
    text = json.dumps(inputs, sort_keys=True, separators=(",", ":"), allow_nan=False)
    return hashlib.sha256(text.encode()).hexdigest()
