"""The randomized studies of a batch. A case of a CASES.toml with
``realizations = N`` runs as N cases, one realization each; once all N are
done, their result files are gathered into the study ``dampmatch site
--realizations N`` writes (the same statistics, tables and pictures, bit for
bit), in ``OUT/<case-id>/``.

The realizations are read back from their own result files: every number
there is written with the digits that read back as the same double, so a study
made of realizations done by an earlier run is the study of a batch that ran
them all now."""
import csv
import dataclasses
import hashlib
import io
import json

# Bumped when what goes into a study's key changes.
_STUDY_KEY_FORM = 1


@dataclasses.dataclass(frozen=True)
class Study:
    """A case's randomized study: its realizations' cases, 0 to N - 1."""
    id: str
    cases: tuple

    def describes(self):
        """The first realization's case: the profile, motion and method all share."""
        return self.cases[0]


def studies_of(cases):
    """The studies the cases are realizations of (Case.study), in the order of
    their first realization."""
    grouped = {}
    for case in cases:
        if case.study is not None:
            grouped.setdefault(case.study, []).append(case)
    return [Study(study_id, tuple(sorted(members, key=_index)))
            for study_id, members in grouped.items()]


def _index(case):
    return case.realization if isinstance(case.realization, int) else -1


def study_problem(study):
    """Why the cases cannot make one study, or None: the realizations 0 to
    N - 1 of one profile, motion, scale and method."""
    indices = [case.realization for case in study.cases]
    if indices != list(range(len(indices))):
        return (f"the realizations of study {study.id} are {', '.join(map(str, indices))}; a study takes "
                "realizations 0 to N - 1, each once")
    first = study.describes()
    shared = ("profile", "motion", "scale", "method", "motion_type", "library", "variation_seed")
    for case in study.cases[1:]:
        for name in shared:
            if getattr(case, name) != getattr(first, name):
                return f"case {case.id} differs in {name} from {first.id}, another realization of study {study.id}"
    if first.motion.rvt is not None:
        return f"study {study.id} has an rvt input; a randomized study runs time series"
    return None


def study_key(study, keys, plot):
    """The key of a study: its realizations' keys, in order, and whether it
    draws its pictures."""
    record = {"key_form": _STUDY_KEY_FORM, "realizations": [keys[case.id] for case in study.cases], "plot": plot}
    text = json.dumps(record, sort_keys=True, separators=(",", ":"))
    return hashlib.sha256(text.encode()).hexdigest()


def study_record(study, key, keys, plot):
    """case.json of a study: its key and what it was made of."""
    return {"case_id": study.id, "key": key,
            "inputs": {"realizations": [{"case_id": case.id, "key": keys[case.id]} for case in study.cases],
                       "plot": plot}}


def _columns(path, names):
    """The named columns of a result CSV as floats; profile.csv's closing
    'bedrock' row is not a sublayer's."""
    with open(path, newline="", encoding="utf-8") as file:
        rows = list(csv.DictReader(io.StringIO(file.read())))
    try:
        return {name: [float(row[name]) for row in rows if row.get("layer") != "bedrock"] for name in names}
    except (KeyError, TypeError, ValueError) as error:
        raise ValueError(f"{path}: not a result table of the expected columns ({error})") from None


def realization_results(directory):
    """What a study reads of one realization, from the files its case wrote."""
    with open(directory / "summary.json", encoding="utf-8") as file:
        summary = json.load(file)
    spectra = _columns(directory / "spectra.csv", ("period_s", "surface_psa_g", "ratio"))
    amplification = _columns(directory / "amplification.csv", ("frequency_hz", "ratio"))
    sublayers = _columns(directory / "profile.csv",
                         ("depth_m", "thickness_m", "vs_m_s", "max_strain_percent", "pga_g"))
    try:
        # An equivalent-linear run says whether it converged; the others
        # converged when they finished.
        converged = summary["equivalent_linear"]["converged"] if "equivalent_linear" in summary else True
        return {"method": summary["method"], "period_s": spectra["period_s"],
                "surface_psa_g": spectra["surface_psa_g"], "psa_ratio": spectra["ratio"],
                "frequency_hz": amplification["frequency_hz"], "fourier_ratio": amplification["ratio"],
                "surface_pga_g": summary["surface_pga_g"],
                "largest_strain_percent": summary["largest_strain_percent"],
                "largest_strain_depth_m": summary["largest_strain_depth_m"],
                "vs30_m_s": summary["site"]["vs30_m_s"],
                "fundamental_frequency_hz": summary["site"]["fundamental_frequency_hz"],
                "warnings": summary["warnings"], "sublayers": sublayers, "input_pga_g": summary["input_pga_g"],
                "converged": converged}
    except (KeyError, TypeError) as error:
        raise ValueError(f"{directory / 'summary.json'}: no key {error}") from None


def build_study(study, directories):
    """The study from its realizations' result directories, in order, with
    the options the realizations ran with."""
    from ._dampmatch import study_of_realizations

    case = study.describes()
    motion = case.motion
    source = motion.source()
    first = {}

    def read():  # one realization at a time, its arrays let go once taken
        for directory in directories:
            try:
                results = realization_results(directory)
            except OSError as error:
                raise ValueError(f"{error.filename}: cannot be read ({error.strerror})") from None
            except json.JSONDecodeError as error:
                raise ValueError(f"{directory / 'summary.json'}: {error}") from None
            first.setdefault("input_pga_g", results["input_pga_g"])
            yield results

    built = study_of_realizations(
        read(), case.profile, motion.file, motion.dt, case.method, case.scale, case.motion_type,
        case.library if case.method == "nonlinear" else None, source.get("seed"), source.get("magnitude"),
        source.get("distance"), motion.units, None, None, None, case.variation_seed)
    return built, first["input_pga_g"]
