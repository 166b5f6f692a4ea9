"""What a batch records as it goes and finds done when run again:
summary.csv rewritten whole as cases end, and the cases whose row and
directory hold their current key, which a batch run again skips."""
import contextlib
import threading
import time


def _is_done(output, row, key):
    return (row is not None and row["status"] == "ok" and row.get("key") == key
            and output.recorded_key(row["case_id"]) == key)


def _changed(row, key):
    return row is not None and row["status"] == "ok" and row.get("key") != key


def _summary_order(cases, studies):
    """The case ids, each study's after its last realization's."""
    last = {study.cases[-1].id: study.id for study in studies}
    order = []
    for case in cases:
        order.append(case.id)
        if case.id in last:
            order.append(last[case.id])
    return order


class _Summary:
    """summary.csv while the batch runs: the batch's rows in case order, then
    the rows of cases outside it, rewritten whole (a crash leaves the
    previous one) by a thread of its own as cases end: at once when the last
    rewrite was long ago, else once it is (the rewrite of many rows takes
    time, and a batch of fast cases would spend it on every case). A driver
    killed in between loses the rows of the last moments; their cases run
    again. ``lock`` is held by whoever changes the rows."""

    # The shortest time between two rewrites, and the share of the batch's
    # time they may take.
    _LEAST_INTERVAL_S = 0.2
    _SHARE = 0.1

    def __init__(self, output, rows, order):
        self.output, self.rows, self.order = output, rows, order
        self.saved = dict(rows)  # what summary.csv holds
        self.lock = threading.RLock()
        self._wake = threading.Condition(self.lock)
        self._dirty = False
        self._stopping = False
        self._saver = None
        self._error = None
        self._interval_s = self._LEAST_INTERVAL_S
        self._lines = {}  # case id -> (row, its line), so that an unchanged row is not formatted again

    def _ordered(self):
        ids = set(self.order)
        return ([self.rows[case_id] for case_id in self.order if case_id in self.rows]
                + [row for case_id, row in self.rows.items() if case_id not in ids])

    def _text(self):
        lines = [self.output.summary_header()]
        for row in self._ordered():
            kept = self._lines.get(row["case_id"])
            if kept is None or kept[0] is not row:
                kept = self._lines[row["case_id"]] = (row, self.output.summary_line(row))
            lines.append(kept[1])
        return "".join(lines)

    def save(self):
        with self.lock:
            text, rows = self._text(), dict(self.rows)
            self._dirty = False
        self.output.write_summary_text(text)
        with self.lock:
            self.saved = rows

    def changed(self, check=True):
        """The rows changed: summary.csv is to be rewritten. Raises the
        rewriting thread's failure, which stops the batch, unless not
        ``check`` (a thread that is not the batch's own)."""
        with self.lock:
            if check and self._error is not None:
                raise self._error
            self._dirty = True
            self._wake.notify()

    def start_saving(self):
        self._saver = threading.Thread(target=self._keep_saved, name="dampmatch summary.csv", daemon=True)
        self._saver.start()

    def stop_saving(self):
        """The thread ends; what it has not saved is left to save()."""
        if self._saver is None:
            return
        with self.lock:
            self._stopping = True
            self._wake.notify()
        self._saver.join()
        self._saver = None

    def _keep_saved(self):
        last = time.monotonic() - self._interval_s
        while True:
            with self.lock:
                while not self._stopping and not (self._dirty and time.monotonic() - last >= self._interval_s):
                    self._wake.wait(None if not self._dirty else max(0.0, last + self._interval_s - time.monotonic()))
                if self._stopping:
                    return
            started = time.monotonic()
            try:
                self.save()
            except BaseException as error:  # the batch stops at its next change
                with self.lock:
                    self._error = error
                return
            last = time.monotonic()
            self._interval_s = max(self._LEAST_INTERVAL_S, (last - started) / self._SHARE)

    def done(self, cases, keys):
        """How many of the cases summary.csv and their directories record as
        done: what a run again will skip."""
        return sum(1 for case in cases if _is_done(self.output, self.saved.get(case.id), keys[case.id]))

    def save_quietly(self):
        """At an interruption or a failed write: the rows so far, if the disk
        takes them; else the previous summary.csv stays whole."""
        with contextlib.suppress(OSError, KeyboardInterrupt):
            self.stop_saving()
            self.save()
