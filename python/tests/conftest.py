"""What the package's tests share: the dampmatch command, run as a user runs
it, and its fixture files, so that the package can be held against both."""
import os
import subprocess
from pathlib import Path

import pytest

COMMAND = os.environ.get("DAMPMATCH_COMMAND", "dampmatch")
FIXTURES = Path(os.environ.get("DAMPMATCH_FIXTURES", Path(__file__).parents[2] / "tests" / "cli" / "fixtures"))


class CommandResult:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr


def run_command(*args, cwd=None):
    return CommandResult(subprocess.run([COMMAND, *map(str, args)], capture_output=True, text=True, cwd=cwd))


def command_error(*args):
    """The one line the command prints for bad input, without its name."""
    result = run_command(*args)
    assert result.status == 2, result.err
    line = result.err.strip()
    assert line.startswith("dampmatch: "), line
    return line[len("dampmatch: "):]


def read_csv_columns(text):
    """Columns of the command's CSV by name; float() reads its numbers back exactly."""
    lines = text.strip().splitlines()
    names = lines[0].split(",")
    rows = [[float(field) for field in line.split(",")] for line in lines[1:]]
    return {name: [row[i] for row in rows] for i, name in enumerate(names)}


@pytest.fixture
def fixture_file():
    return lambda name: FIXTURES / name
