"""The cases of a batch: read from a CASES.toml file or a table of its
structure, every value checked before any case runs."""
import dataclasses
import functools
import hashlib
import itertools
import math
import re
import tomllib
from pathlib import Path

from . import toml_files
from .batch_studies import studies_of, study_problem

BUILTIN_PROFILE = "example"
BUILTIN_MOTION = "built-in"
METHODS = ("nonlinear", "linear", "equivalent-linear", "frequency-dependent")
MOTION_TYPES = ("outcrop", "within")
MOTION_UNITS = ("g", "m/s2", "cm/s2")
COMPLEX_MODULUS_FORMS = ("seed", "kramer", "udaka", "dormieux")
# Names the batch itself writes into its output directory; every other name
# it writes starts with '.', which no case id may.
RESERVED_IDS = ("summary.csv",)
# A case id names its directory, and the result-set writer's temporaries
# beside it (".ID.dampmatch-new-HOST-PID-RANDOM", up to 97 characters more)
# must fit in the 255 bytes of a file name. Ids made from file names are
# shortened to fit; ids given are refused beyond it.
MAX_ID_CHARS = 150

_SAFE_ID = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")
_CASE_KEYS = {"id", "profile", "motion", "scale", "method", "motion_type", "library", "complex_modulus",
              "compare_with", "at", "motion_depth", "max_amplification", "base_motion", "accept_implausible",
              "compare_libraries"}
_BATCH_KEYS = {"profiles", "motions", "scales", "methods", "motion_type", "library", "case", "realizations",
               "variation_seed", "complex_modulus"}
_MOTION_FILE_KEYS = {"file", "dt", "units"}
_MOTION_SOURCE_KEYS = {"seed", "magnitude", "distance"}
_RVT_METHODS = ("linear", "equivalent-linear")
_RVT_FILE_KEYS = ("fas", "psa")


@dataclasses.dataclass(frozen=True)
class Motion:
    """A motion file (``dt`` for one column of accelerations, ``units`` for
    accelerations in other units than its header states, or than g), the
    built-in point-source motion when ``file`` is None, or a random-vibration
    input when ``rvt`` is given (``--rvt``'s KEY=VALUE,... with its files'
    paths resolved; "" for the profile's ``[rvt]`` alone)."""
    file: str = None
    dt: float = None
    units: str = None
    seed: int = None
    magnitude: float = None
    distance: float = None
    rvt: str = None

    def rvt_files(self):
        """The fas= and psa= files of an rvt input."""
        if self.rvt is None:
            return []
        pairs = [item.split("=", 1) for item in self.rvt.split(",") if "=" in item]
        return [value for key, value in pairs if key in _RVT_FILE_KEYS]

    def source(self):
        """The built-in motion's parameters given, by name."""
        return {key: value for key in ("seed", "magnitude", "distance") if (value := getattr(self, key)) is not None}

    def name(self):
        if self.rvt is not None:
            return f"rvt ({self.rvt})" if self.rvt else "rvt (the profile's [rvt])"
        if self.file:
            return self.file
        source = [f"{key}={value}" for key, value in self.source().items()]
        return BUILTIN_MOTION + (f" ({', '.join(source)})" if source else "")

    def id_part(self):
        if self.rvt is not None:
            parts = [item.split("=", 1) for item in self.rvt.split(",") if "=" in item]
            return "rvt" + "".join(f"-{key}{Path(value).stem if key in _RVT_FILE_KEYS else value}"
                                   for key, value in parts)
        if self.file:
            return Path(self.file).stem
        return "builtin" + "".join(f"-{key[0]}{value}" for key, value in self.source().items())


@dataclasses.dataclass(frozen=True)
class Record:
    """A recorded motion to compare a case's motion at depth ``at`` (m, 0 at
    the surface) with, as ``--compare-with FILE --at DEPTH`` takes it: its
    file, ``dt`` for one column, ``units`` for other units than its header
    states, or than g."""
    file: str
    at: float
    dt: float = None
    units: str = None


@dataclasses.dataclass(frozen=True)
class Case:
    """One analysis of a batch. ``profile`` None is the built-in profile;
    ``scale`` None keeps the motion as it is; ``library`` is the nonlinear
    method's: default, mkz or gqh by name, or a path (None: the profile's
    ``library``, else the one beside the package); ``complex_modulus`` the
    frequency-domain methods' form of G* (None: the profile's)."""
    id: str
    profile: str = None
    motion: Motion = Motion()
    scale: float = None
    method: str = "nonlinear"
    motion_type: str = "outcrop"
    library: str = None
    complex_modulus: str = None
    realization: int = None  # of the profile's randomized study: that realization's profile
    variation_seed: int = None  # the study's seed over the profile's
    # The id of the study this case is a realization of: once its
    # realizations 0 to N - 1 are done, the batch writes the study's
    # statistics into OUT/<study>/.
    study: str = None
    record: Record = None  # compared with the case's motion at its depth
    # --motion-depth, --max-amplification and --base-motion: the depth (m)
    # the motion is given at (None: the base), the bound below it, and the
    # motion at the base to write (None: none).
    motion_depth: float = None
    max_amplification: float = None
    base_motion: str = None
    accept_implausible: bool = False  # run implausible profile values as given
    # The nonlinear method once through each of these libraries (names or
    # paths, as ``library`` takes them), as ``--compare-libraries`` runs
    # them; the case's results are their comparison. None: one library.
    compare_libraries: tuple = None


class CasesError(ValueError):
    """A CASES.toml or a list of cases that cannot be run: one line naming the
    file, the case and the key."""


def read_cases(path):
    """The cases of a CASES.toml file, in order: the product of profiles,
    motions, scales and methods, then the explicit [[case]] entries."""
    path = Path(path)
    try:
        table = toml_files.load(path, "cases file")
    except OSError as error:
        raise CasesError(f"{path}: cannot be read ({error.strerror})") from None
    except UnicodeDecodeError as error:
        raise CasesError(toml_files.utf8_problem(path, error)) from None
    except toml_files.BoundsError as error:
        raise CasesError(str(error)) from None
    except tomllib.TOMLDecodeError as error:
        raise CasesError(f"{path}: {error}") from None
    return cases_from_table(table, source=str(path), directory=path.parent)


def cases_from_table(table, source="cases", directory="."):
    """Cases from a table with the structure of a CASES.toml file."""
    directory = Path(directory)
    where = lambda key: f"{source}: {key}"
    _reject_unknown(table, _BATCH_KEYS, where)
    motion_type = _choice(table.get("motion_type", "outcrop"), MOTION_TYPES, where("motion_type"))
    library = _library(table["library"], directory, where("library")) if "library" in table else None
    modulus = (_choice(table["complex_modulus"], COMPLEX_MODULUS_FORMS, where("complex_modulus"))
               if "complex_modulus" in table else None)
    count = table.get("realizations")
    realized = not isinstance(count, bool) and isinstance(count, int) and 1 <= count <= 100000
    # Room for the realizations' "_r99" on the ids made here.
    longest = MAX_ID_CHARS - (len(f"_r{count - 1}") if realized else 0)
    cases = []
    listed_keys = [key for key in ("profiles", "motions", "scales", "methods") if key in table]
    if "case" in table and listed_keys and "profiles" not in table and "motions" not in table:
        key = listed_keys[0]
        raise CasesError(f"{where(key)}: beside [[case]] tables, {key} alone would add cases of the built-in "
                         f"profile and motion; give each [[case]] its {key[:-1]}, or list profiles or motions too")
    if listed_keys:
        listed = lambda key, default, read: [read(value, where(f"{key}[{i}]")) for i, value in
                                            enumerate(_list(table.get(key, default), where(key)), start=1)]
        profiles = listed("profiles", [BUILTIN_PROFILE], lambda value, at: _profile(value, directory, at))
        motions = listed("motions", [BUILTIN_MOTION], lambda value, at: _motion(value, directory, at))
        scales = listed("scales", [None], _scale)
        methods = listed("methods", ["nonlinear"], lambda value, at: _choice(value, METHODS, at))
        for profile, motion, scale, method in itertools.product(profiles, motions, scales, methods):
            # The batch's library is for its nonlinear cases; the others load none.
            case = Case(id="", profile=profile, motion=motion, scale=scale, method=method,
                        motion_type=motion_type, library=library if method == "nonlinear" else None,
                        complex_modulus=modulus if method != "nonlinear" else None)
            cases.append(dataclasses.replace(case, id=default_case_id(case, longest)))
    explicit = table.get("case", [])
    if not isinstance(explicit, list):
        raise CasesError(f"{where('case')} is not an array of tables ([[case]])")
    for i, entry in enumerate(explicit):
        name = f"case[{i + 1}]"
        if not isinstance(entry, dict):
            raise CasesError(f"{where(name)} is not a table")
        at = lambda key: where(f"{name}.{key}")
        _reject_unknown(entry, _CASE_KEYS, at)
        method = _choice(entry.get("method", "nonlinear"), METHODS, at("method"))
        if "library" in entry and method != "nonlinear":
            raise CasesError(f"{at('library')}: the {method} method reads the curve sets and loads no model library")
        if "compare_libraries" in entry and "library" in entry:
            raise CasesError(f"{at('library')}: compare_libraries names every library of the case; give it there")
        compared = _compare_libraries(entry, directory, at) if "compare_libraries" in entry else None
        if compared is not None and method != "nonlinear":
            raise CasesError(f"{at('compare_libraries')}: runs the nonlinear method through each library, not "
                             f"the {method} method")
        if "complex_modulus" in entry and method == "nonlinear":
            raise CasesError(f"{at('complex_modulus')}: the nonlinear method takes its damping from the model's "
                             "loops; the complex modulus is the frequency-domain methods'")
        case = Case(
            id="",
            profile=_profile(entry.get("profile", BUILTIN_PROFILE), directory, at("profile")),
            motion=_motion(entry.get("motion", BUILTIN_MOTION), directory, at("motion")),
            scale=_scale(entry.get("scale"), at("scale")),
            method=method,
            motion_type=_choice(entry.get("motion_type", motion_type), MOTION_TYPES, at("motion_type")),
            # The batch's library is not a compared case's, which names its own.
            library=(_library(entry["library"], directory, at("library")) if "library" in entry else library)
            if method == "nonlinear" and compared is None else None,
            compare_libraries=compared,
            complex_modulus=(_choice(entry["complex_modulus"], COMPLEX_MODULUS_FORMS, at("complex_modulus"))
                             if "complex_modulus" in entry else modulus) if method != "nonlinear" else None,
            record=_record(entry, directory, at),
            **_motion_depth(entry, at))
        case_id = _text(entry["id"], at("id")) if "id" in entry else default_case_id(case, longest)
        cases.append(dataclasses.replace(case, id=case_id))
    if "realizations" in table:
        # The cases' own ids name their studies' directories.
        check_cases(cases, source)
        cases = _realizations(cases, table, where)
    elif "variation_seed" in table:
        raise CasesError(f"{where('variation_seed')}: only with realizations")
    return check_cases(cases, source)


# The seeds the 64-bit generators take; a larger one is refused, not wrapped.
SEED_MAX = 2 ** 64 - 1


def is_seed(value):
    """Whether value is a seed: a whole number from 0 to SEED_MAX."""
    return isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= SEED_MAX


def _realizations(cases, table, where):
    """Each case as realizations 0 to N - 1 of its profile's randomized
    study, ids ending in _r0, _r1, ...: the profiles ``dampmatch site
    --realizations N`` draws, one a case."""
    count, seed = table["realizations"], table.get("variation_seed")
    if isinstance(count, bool) or not isinstance(count, int) or not 1 <= count <= 100000:
        raise CasesError(f"{where('realizations')} {count!r} is not a whole number from 1 to 100000")
    if seed is not None and not is_seed(seed):
        raise CasesError(f"{where('variation_seed')} {seed!r} is not a whole number from 0 to {SEED_MAX}")
    for case in cases:
        if case.motion.rvt is not None:
            raise CasesError(f"{where('realizations')}: case {case.id} has an rvt input; a randomized study runs "
                             "time series")
        if case.record:
            raise CasesError(f"{where('realizations')}: case {case.id} compares with a record; a randomized study "
                             "writes statistics, not one history to compare with a record")
        if case.base_motion is not None:
            raise CasesError(f"{where('realizations')}: case {case.id} gives base_motion; a randomized study writes "
                             "statistics, not one motion at the base")
        if case.compare_libraries is not None:
            raise CasesError(f"{where('realizations')}: case {case.id} compares libraries; a randomized study runs "
                             "one library")
    return [dataclasses.replace(case, id=f"{case.id}_r{index}", realization=index, variation_seed=seed, study=case.id)
            for case in cases for index in range(count)]


def default_case_id(case, longest=MAX_ID_CHARS):
    """PROFILE_MOTION_SCALE_METHOD, from the file names; beyond ``longest``
    characters, its start and a hash of the whole, so that two long ids stay
    apart and a batch run again finds the same."""
    profile = Path(case.profile).stem if case.profile else BUILTIN_PROFILE
    scale = "asis" if case.scale is None else f"{case.scale:g}g"
    record = f"_{Path(case.record.file).stem}-at{case.record.at:g}m" if case.record else ""
    # Only when given, so that the ids of cases without stay as they were.
    depth = "" if case.motion_depth is None else f"_depth{case.motion_depth:g}m"
    base = "" if case.base_motion is None else f"_base-{case.base_motion}"
    libraries = ("" if case.compare_libraries is None else
                 "_" + "-".join(_comparison_run_names(case.compare_libraries, "compare_libraries")))
    case_id = re.sub(r"[^A-Za-z0-9._-]", "-",
                     f"{profile}_{case.motion.id_part()}_{scale}_{case.method}{record}{depth}{base}{libraries}")
    if len(case_id) <= longest:
        return case_id
    digest = hashlib.sha256(case_id.encode()).hexdigest()[:12]
    return f"{case_id[:longest - len(digest) - 1]}-{digest}"


def check_cases(cases, source="cases"):
    """The cases, when their ids are unique and safe as directory names and
    their methods and motion types known."""
    seen = set()
    has_rvt_table = functools.cache(_has_rvt_table)
    for case in cases:
        if not isinstance(case, Case):
            raise CasesError(f"{source}: {case!r} is not a dampmatch.batch.Case")
        if not isinstance(case.id, str) or not _SAFE_ID.fullmatch(case.id):
            raise CasesError(f"{source}: case id {_shown(case.id)} is not a plain name "
                             "(letters, digits, '.', '_' and '-', not starting with '.', '_' or '-')")
        if len(case.id) > MAX_ID_CHARS:
            raise CasesError(f"{source}: case id {_shown(case.id)} has {len(case.id)} characters, more than the "
                             f"{MAX_ID_CHARS} a directory name takes here; give the case a shorter id")
        # Case-insensitive file systems would take SUMMARY.CSV for summary.csv.
        if case.id.casefold() in RESERVED_IDS:
            raise CasesError(f"{source}: case id {case.id!r} is the name of the batch's own "
                             f"{case.id.casefold()}; give the case another id")
        if case.id in seen:
            raise CasesError(f"{source}: case id {case.id!r} appears twice; give the cases distinct ids")
        if case.method not in METHODS:
            raise CasesError(f"{source}: case {case.id}: method {case.method!r} is not one of {', '.join(METHODS)}")
        if case.motion_type not in MOTION_TYPES:
            raise CasesError(f"{source}: case {case.id}: motion_type {case.motion_type!r} is not one of "
                             f"{', '.join(MOTION_TYPES)}")
        if case.motion.units is not None and case.motion.units not in MOTION_UNITS:
            raise CasesError(f"{source}: case {case.id}: motion units {case.motion.units!r} are not one of "
                             f"{', '.join(MOTION_UNITS)}")
        if case.motion.rvt is None and has_rvt_table(case.profile):
            raise CasesError(f"{source}: case {case.id}: profile {case.profile} has an [rvt] table, which makes its "
                             "runs RVT runs; give the case motion = { rvt = {} } (or rvt keys to go over the "
                             "profile's)")
        if case.motion.rvt is not None and case.method not in _RVT_METHODS:
            raise CasesError(f"{source}: case {case.id}: an rvt motion runs linear or equivalent-linear, not "
                             f"{case.method}; list those methods")
        if case.motion.rvt is not None and case.scale is not None:
            raise CasesError(f"{source}: case {case.id}: an rvt motion is not scaled; give its spectrum instead")
        if case.record is not None:
            if not isinstance(case.record, Record):
                raise CasesError(f"{source}: case {case.id}: record {case.record!r} is not a dampmatch.batch.Record")
            if case.record.units is not None and case.record.units not in MOTION_UNITS:
                raise CasesError(f"{source}: case {case.id}: record units {case.record.units!r} are not one of "
                                 f"{', '.join(MOTION_UNITS)}")
            if case.motion.rvt is not None:
                raise CasesError(f"{source}: case {case.id}: an rvt motion gives peaks, not a history to compare "
                                 "with a record")
        if case.motion_depth is not None and not (_number(case.motion_depth) and case.motion_depth >= 0):
            raise CasesError(f"{source}: case {case.id}: motion_depth {case.motion_depth!r} is not a depth in m "
                             "(0 at the surface)")
        if case.max_amplification is not None and not _number(case.max_amplification):
            raise CasesError(f"{source}: case {case.id}: max_amplification {case.max_amplification!r} is not a "
                             "number")
        if case.base_motion is not None and case.base_motion not in MOTION_TYPES:
            raise CasesError(f"{source}: case {case.id}: base_motion {case.base_motion!r} is not one of "
                             f"{', '.join(MOTION_TYPES)}")
        if not isinstance(case.accept_implausible, bool):
            raise CasesError(f"{source}: case {case.id}: accept_implausible {case.accept_implausible!r} is not "
                             "true or false")
        if case.motion.rvt is not None and case.base_motion is not None:
            raise CasesError(f"{source}: case {case.id}: an rvt motion gives a spectrum, not a motion's history "
                             "to write at the base (base_motion)")
        if case.library is not None and case.method != "nonlinear":
            raise CasesError(f"{source}: case {case.id}: the {case.method} method loads no model library")
        if case.compare_libraries is not None:
            if (not isinstance(case.compare_libraries, (tuple, list))
                    or not all(isinstance(library, str) and library for library in case.compare_libraries)):
                raise CasesError(f"{source}: case {case.id}: compare_libraries {_shown(case.compare_libraries)} is "
                                 "not a list of libraries' names or paths")
            if case.method != "nonlinear":
                raise CasesError(f"{source}: case {case.id}: compare_libraries runs the nonlinear method, not "
                                 f"{case.method}")
            if case.library is not None:
                raise CasesError(f"{source}: case {case.id}: compare_libraries names every library of the case; "
                                 "give no library beside it")
            if case.realization is not None:
                raise CasesError(f"{source}: case {case.id}: compare_libraries runs no randomized study's "
                                 "realization")
            try:
                _comparison_run_names(case.compare_libraries, "compare_libraries")
            except ValueError as error:
                raise CasesError(f"{source}: case {case.id}: {error}") from None
        if case.complex_modulus is not None and case.complex_modulus not in COMPLEX_MODULUS_FORMS:
            raise CasesError(f"{source}: case {case.id}: complex_modulus {case.complex_modulus!r} is not one of "
                             f"{', '.join(COMPLEX_MODULUS_FORMS)}")
        if case.complex_modulus is not None and case.method == "nonlinear":
            raise CasesError(f"{source}: case {case.id}: complex_modulus is the frequency-domain methods'; the "
                             "nonlinear method takes no complex modulus")
        seen.add(case.id)
    for study in studies_of(cases):
        if (not isinstance(study.id, str) or not _SAFE_ID.fullmatch(study.id) or study.id.casefold() in RESERVED_IDS
                or len(study.id) > MAX_ID_CHARS):
            raise CasesError(f"{source}: study id {_shown(study.id)} is not a plain name of a directory")
        if study.id in seen:
            raise CasesError(f"{source}: study id {study.id!r} is also a case's id; give the case another id")
        problem = study_problem(study)
        if problem:
            raise CasesError(f"{source}: {problem}")
    return list(cases)


def _shown(value):
    text = repr(value)
    return text if len(text) <= 64 else f"{text[:60]}...{text[-1]}"


def _reject_unknown(table, known, where):
    for key in table:
        if key not in known:
            raise CasesError(f"{where(key)}: unknown key (known: {', '.join(sorted(known))})")


def _list(value, where):
    if not isinstance(value, list) or not value:
        raise CasesError(f"{where} is not a list of one value or more")
    return value


def _text(value, where):
    if not isinstance(value, str) or not value:
        raise CasesError(f"{where}: {value!r} is not a text")
    return value


def _choice(value, known, where):
    if value not in known:
        hint = "; list the methods, e.g. methods = [\"nonlinear\", \"linear\"]" if value == "all" else ""
        raise CasesError(f"{where}: {value!r} is not one of {', '.join(known)}{hint}")
    return value


def _path(value, directory, where):
    return str((directory / _text(value, where)).resolve())


# The libraries known by name (default, mkz, gqh) stay names; the others are
# files relative to CASES.toml.
LIBRARY_NAMES = ("default", "mkz", "gqh")


def _library(value, directory, where):
    return value if value in LIBRARY_NAMES else _path(value, directory, where)


def _compare_libraries(entry, directory, at):
    """A [[case]]'s compare_libraries: a list of two libraries or more, each
    a name or a path relative to CASES.toml."""
    value = entry["compare_libraries"]
    if not isinstance(value, list):
        raise CasesError(f"{at('compare_libraries')}: {_shown(value)} is not a list of libraries, e.g. "
                         "[\"default\", \"mkz\", \"gqh\"]")
    libraries = tuple(_library(item, directory, at(f"compare_libraries[{i}]")) for i, item in enumerate(value, 1))
    try:
        _comparison_run_names(libraries, at("compare_libraries"))
    except ValueError as error:
        raise CasesError(str(error)) from None
    return libraries


def _comparison_run_names(libraries, key):
    from ._dampmatch import comparison_run_names

    return comparison_run_names(list(libraries), key)


def _profile(value, directory, where):
    return None if value == BUILTIN_PROFILE else _path(value, directory, where)


def _number(value):
    return not isinstance(value, bool) and isinstance(value, (int, float)) and math.isfinite(value)


def _scale(value, where):
    if value is None:
        return None
    if not (_number(value) and value > 0):
        raise CasesError(f"{where}: {value!r} is not a positive acceleration in g")
    return float(value)


def _motion(value, directory, where):
    if value == BUILTIN_MOTION:
        return Motion()
    if isinstance(value, str):
        return Motion(file=_path(value, directory, where))
    if not isinstance(value, dict):
        raise CasesError(f"{where}: {value!r} is not a motion file, {BUILTIN_MOTION!r} or a table")
    if "rvt" in value:
        _reject_unknown(value, {"rvt"}, lambda key: f"{where}.{key}")
        return Motion(rvt=_rvt_spec(value["rvt"], directory, f"{where}.rvt"))
    if "file" in value:
        _reject_unknown(value, _MOTION_FILE_KEYS, lambda key: f"{where}.{key}")
        dt = value.get("dt")
        if dt is not None and not (_number(dt) and dt > 0):
            raise CasesError(f"{where}.dt: {dt!r} is not a positive time step in s")
        units = value.get("units")
        if units is not None:
            _choice(units, MOTION_UNITS, f"{where}.units")
        return Motion(file=_path(value["file"], directory, f"{where}.file"),
                      dt=None if dt is None else float(dt), units=units)
    _reject_unknown(value, _MOTION_SOURCE_KEYS, lambda key: f"{where}.{key}")
    seed, magnitude, distance = value.get("seed"), value.get("magnitude"), value.get("distance")
    if seed is not None and not is_seed(seed):
        raise CasesError(f"{where}.seed: {seed!r} is not a whole number from 0 to {SEED_MAX}")
    if magnitude is not None and not (_number(magnitude) and 3 <= magnitude <= 9):
        raise CasesError(f"{where}.magnitude: {magnitude!r} is not a magnitude from 3 to 9")
    if distance is not None and not (_number(distance) and distance > 0):
        raise CasesError(f"{where}.distance: {distance!r} is not a positive distance in km")
    return Motion(seed=seed, magnitude=magnitude, distance=distance)


def _record(entry, directory, at):
    """A [[case]]'s compare_with (a record's file, or a table of its file, dt
    and units, as a motion's) and at, both or neither; the depth is checked
    against the profile when the case runs, with the command's message."""
    if "compare_with" not in entry:
        if "at" in entry:
            raise CasesError(f"{at('at')}: the depth of a record; give the case compare_with too")
        return None
    value = entry["compare_with"]
    if not (isinstance(value, str) and value != BUILTIN_MOTION or isinstance(value, dict) and "file" in value):
        raise CasesError(f"{at('compare_with')}: {value!r} is not a record's file or a table of its file, dt and "
                         "units")
    motion = _motion(value, directory, at("compare_with"))
    if "at" not in entry:
        raise CasesError(f"{at('compare_with')}: give the case at = DEPTH, the depth (m) it was recorded at (0 at "
                         "the surface)")
    depth = entry["at"]
    if not (_number(depth) and depth >= 0):
        raise CasesError(f"{at('at')}: {depth!r} is not a depth in m (0 at the surface)")
    # + 0.0: -0 is the surface, and its key is 0's.
    return Record(file=motion.file, at=float(depth) + 0.0, dt=motion.dt, units=motion.units)


def _motion_depth(entry, at):
    """A [[case]]'s motion_depth, max_amplification, base_motion and
    accept_implausible, checked as values here; the depth against the profile,
    and the bound, when the case runs, with the command's message."""
    given = {}
    if "motion_depth" in entry:
        depth = entry["motion_depth"]
        if not (_number(depth) and depth >= 0):
            raise CasesError(f"{at('motion_depth')}: {depth!r} is not a depth in m (0 at the surface)")
        given["motion_depth"] = float(depth) + 0.0  # -0 is the surface
    if "max_amplification" in entry:
        bound = entry["max_amplification"]
        if not _number(bound):
            raise CasesError(f"{at('max_amplification')}: {bound!r} is not a number")
        given["max_amplification"] = float(bound)
    if "base_motion" in entry:
        given["base_motion"] = _choice(entry["base_motion"], MOTION_TYPES, at("base_motion"))
    if "accept_implausible" in entry:
        if not isinstance(entry["accept_implausible"], bool):
            raise CasesError(f"{at('accept_implausible')}: {entry['accept_implausible']!r} is not true or false")
        given["accept_implausible"] = entry["accept_implausible"]
    return given


def _has_rvt_table(profile):
    """Whether a profile file holds an [rvt] table, which makes its runs RVT
    runs; a file that cannot be read is said so when its case runs."""
    if profile is None:
        return False
    try:
        return "rvt" in toml_files.load(profile, "profile")
    except (OSError, UnicodeDecodeError, ValueError):  # BoundsError and tomllib's errors are ValueErrors
        return False


def _rvt_spec(value, directory, where):
    """--rvt's KEY=VALUE,... from a text or a table, with fas= and psa= paths
    resolved against the cases' directory; the keys themselves are checked
    when the case runs, with the command's message. An empty table is the
    profile's [rvt] alone."""
    if isinstance(value, dict):
        items = list(value.items())
    elif isinstance(value, str) and value:
        items = [item.split("=", 1) if "=" in item else (item, "") for item in value.split(",") if item]
    else:
        raise CasesError(f"{where}: {value!r} is not a KEY=VALUE,... text or a table")
    parts = []
    for key, item in items:
        if isinstance(item, bool) or not isinstance(item, (str, int, float)):
            raise CasesError(f"{where}.{key}: {item!r} is not a text or a number")
        text = str(item)
        if key in _RVT_FILE_KEYS:
            text = _path(text, directory, f"{where}.{key}")
        if "," in text:
            raise CasesError(f"{where}.{key}: {text!r} holds a ',', which separates the keys")
        parts.append(f"{key}={text}")
    return ",".join(parts)
