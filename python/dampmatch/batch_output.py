"""A batch's output directory: its lock, its summary.csv and its case
directories, each written whole (the summary through a synced scratch file
and a rename, a case directory through the writer of every result set) so
that a crash, a kill or a full disk leaves the previous state or the new
one, never a part."""
import contextlib
import csv
import errno
import fcntl
import io
import json
import os
import re
import shutil
from pathlib import Path

SUMMARY_COLUMNS = [
    "case_id", "profile", "motion", "scale", "method", "motion_type", "input_pga_g", "surface_pga_g",
    "largest_strain_percent", "largest_strain_depth_m", "run_time_s", "status", "error", "key",
]
NUMBER_COLUMNS = ("scale", "input_pga_g", "surface_pga_g", "largest_strain_percent", "largest_strain_depth_m",
                  "run_time_s")
STATUSES = ("ok", "failed", "timed out")
CASE_RECORD = "case.json"
LOCK_NAME = ".batch.lock"
PARTIAL_PREFIX = ".partial-"
_SAFE_ID = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")
_KEY = re.compile(r"[0-9a-f]{64}")


class OutputError(OSError):
    """A write to the output directory failed (a full disk, a read-only file
    system, ...): one line naming the file and the reason."""


class BusyError(RuntimeError):
    """Another batch holds the output directory."""


@contextlib.contextmanager
def _writing(path):
    try:
        yield
    except OutputError:
        raise
    except OSError as error:
        raise OutputError(error.errno, f"{path}: cannot be written ({error.strerror or error})") from None


def _sync_directory(directory):
    descriptor = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def _write_synced(path, data):
    # O_EXCL and O_NOFOLLOW: a scratch name is always new, never a planted link.
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(descriptor, view):]
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def _remove(path):
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    elif path.exists() or path.is_symlink():
        path.unlink()


class Output:
    """OUT: locked for one batch at a time (the lock goes with the process
    that holds it, so a killed driver leaves none behind)."""

    def __init__(self, out):
        self.path = Path(out)
        self.lock_descriptor = None

    def lock(self):
        path = self.path / LOCK_NAME
        with _writing(path):
            descriptor = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
        try:
            fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as error:
            holder = os.pread(descriptor, 64, 0).decode(errors="replace").strip()
            os.close(descriptor)
            if error.errno not in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise OutputError(error.errno, f"{path}: cannot be locked ({error.strerror})") from None
            raise BusyError(f"{self.path}: another batch is writing it" + (f" (process {holder})" if holder else "")
                            + "; wait for it to end or choose another output directory") from None
        with _writing(path):
            # Over the old text, then cut to length: no new block on a full disk.
            holder = f"{os.getpid()}\n".encode()
            os.pwrite(descriptor, holder, 0)
            os.ftruncate(descriptor, len(holder))
        self.lock_descriptor = descriptor

    def unlock(self):
        if self.lock_descriptor is not None:
            os.close(self.lock_descriptor)
            self.lock_descriptor = None

    def __enter__(self):
        self.lock()
        return self

    def __exit__(self, *exc):
        self.unlock()

    def remove_partials(self):
        """Scratch files and directories of writes that did not end: the
        summary's, and the result-set writer's of case directories (a set
        moved aside goes back where its case has none)."""
        for entry in self.path.iterdir():
            name = entry.name
            with _writing(entry):
                if name.startswith(PARTIAL_PREFIX) or ".dampmatch-new-" in name:
                    _remove(entry)
                elif name.startswith(".") and ".dampmatch-old-" in name:
                    case_dir = self.path / name[1:name.index(".dampmatch-old-")]
                    if case_dir.exists() or case_dir.is_symlink():
                        _remove(entry)
                    else:
                        os.rename(entry, case_dir)

    # summary.csv

    def read_summary(self, notice):
        """Rows of summary.csv by case id (a later row replaces an earlier one);
        a row that does not parse is dropped with a notice, and its case runs
        again."""
        path = self.path / "summary.csv"
        try:
            with open(path, newline="", encoding="utf-8", errors="replace") as file:
                text = file.read()
        except FileNotFoundError:
            return {}
        except OSError as error:
            raise OutputError(error.errno, f"{path}: cannot be read ({error.strerror})") from None
        reader = csv.reader(io.StringIO(text.replace("\0", "")))
        header = next(reader, None)
        if not header or "case_id" not in header or "status" not in header:
            if text.strip():
                notice(f"{path}: not a batch summary (no case_id and status columns); its rows are not used")
            return {}
        rows = {}
        while True:
            try:
                fields = next(reader)
            except StopIteration:
                break
            except csv.Error:
                fields = None
            row = _parsed_row(header, fields)
            if row is None:
                notice(f"{path}:{reader.line_num}: a row that does not parse (cut short?); dropped, "
                       "its case runs again")
                continue
            rows[row["case_id"]] = row
        return rows

    def write_summary(self, rows):
        """summary.csv, whole, through a synced scratch file and a rename."""
        self.write_summary_text(self.summary_header() + "".join(self.summary_line(row) for row in rows))

    @staticmethod
    def summary_header():
        return ",".join(SUMMARY_COLUMNS) + "\n"

    @staticmethod
    def summary_line(row):
        """One row of summary.csv, as csv writes it."""
        text = io.StringIO()
        csv.DictWriter(text, SUMMARY_COLUMNS, extrasaction="ignore", lineterminator="\n").writerow(row)
        return text.getvalue()

    def write_summary_text(self, text):
        scratch = self.path / f"{PARTIAL_PREFIX}summary.csv"
        with _writing(scratch):
            _remove(scratch)
            _write_synced(scratch, text.encode())
            os.replace(scratch, self.path / "summary.csv")
            _sync_directory(self.path)

    # Case directories

    def write_case(self, case_id, files):
        """OUT/<case-id>/, whole, through the writer of every result set: built
        beside it, synced, and put in place of the previous one."""
        from ._dampmatch import write_result_set

        try:
            # remove_partials() cleaned OUT, which the lock keeps this batch's;
            # the batch writes several sets at once, each from one thread.
            write_result_set(str(self.path / case_id), files, parent_cleaned=True, side_by_side=False)
        except ValueError as error:  # the writer's message names the file and the system's reason
            raise OutputError(errno.EIO, str(error)) from None

    def write_study(self, study_id, study, plot, files):
        """OUT/<study-id>/: a study's files and the batch's record of it (files,
        name to bytes), as one set through the same writer."""
        try:
            study.save(str(self.path / study_id), plot, files)
        except ValueError as error:  # the writer's message names the file and the system's reason
            raise OutputError(errno.EIO, str(error)) from None

    def remove_case(self, case_id):
        """A case's directory from an earlier run, once the case no longer
        has a result of its current inputs."""
        final = self.path / case_id
        with _writing(final):
            _remove(final)

    def recorded_key(self, case_id):
        """The key in OUT/<case-id>/case.json, or None."""
        try:
            with open(self.path / case_id / CASE_RECORD, encoding="utf-8") as file:
                key = json.load(file).get("key")
        except (OSError, ValueError, AttributeError):
            return None
        return key if isinstance(key, str) else None


def _parsed_row(header, fields):
    if fields is None or len(fields) != len(header):
        return None
    row = dict(zip(header, fields))
    if not _SAFE_ID.fullmatch(row["case_id"]) or row["status"] not in STATUSES:
        return None
    if row.get("key") and not _KEY.fullmatch(row["key"]):
        return None
    for column in NUMBER_COLUMNS:
        if row.get(column):
            try:
                float(row[column])
            except ValueError:
                return None
    return row
