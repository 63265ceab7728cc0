"""Runs the calculator and reads it from outside over AT-SPI, as a screen reader does: the pieces that the
test scripts which do so share. They run on a desktop of their own (tools/desktop-session)."""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


class Failure(Exception):
    pass


def wait_for(what, probe, program, patience):
    """Returns probe()'s first true value, polling while the program runs and patience (seconds) lasts.

    what names the awaited thing in the failure; a function gives the name when it is needed."""
    deadline = time.monotonic() + patience
    while not (found := probe()):
        if program.poll() is not None or time.monotonic() > deadline:
            what = what() if callable(what) else what
            if program.returncode is not None:
                raise Failure(f"{what}: the program ended first, with status {program.returncode}")
            raise Failure(f"{what}: not seen within {patience:.0f} s")
        time.sleep(0.05)
    return found


def children(node):
    return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count())) if c is not None]


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def run_program(check, passed, usage):
    """Starts the program named on the command line with its accessibility on, runs check(program) and
    returns the exit status: 0 with the passed line printed, 1 on a Failure. The program never outlives it."""
    if len(sys.argv) != 2:
        sys.exit(usage)
    # Asking for the desktop starts the accessibility bus, so it is there when the program looks for it.
    Atspi.get_desktop(0)
    program = subprocess.Popen([sys.argv[1]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    try:
        check(program)
    except (Failure, GLib.Error) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    print(f"PASS: {passed}")
    return 0
