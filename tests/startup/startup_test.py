#!/usr/bin/python3
"""Starts the calculator as a user does, types the worked example with key presses, runs OK with Enter and
reads the GPA 3.471 over AT-SPI; then Esc must end the program with status 0.

Usage: startup_test.py PROGRAM, on a desktop of its own (tools/desktop-session). It checks the built program in
the tests and the installed one in the package's autopkgtest.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_client import (Atspi, Failure, application, has, main_window, named, run_program, text,  # noqa: E402
                          wait_for)
# The worked example as typed from the first field: each text, then Tab to the next field.
TYPED = [("Grade, course 1", "A"), ("Credit hours, course 1", "3"), ("Grade, course 2", "B+"),
         ("Credit hours, course 2", "3"), ("Grade, course 3", "B"), ("Credit hours, course 3", "1")]
RESULTS = {"Total credit hours": "7", "Total grade points": "24.3", "GPA": "3.471"}
TAB, RETURN, ESCAPE = 0xFF09, 0xFF0D, 0xFF1B


def press(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


def check(program):
    boxes = named(main_window(application(program), program), Atspi.Role.TEXT)
    missing = [name for name, _ in TYPED if name not in boxes] + [name for name in RESULTS if name not in boxes]
    if missing:
        raise Failure(f"no text boxes named {missing}; the window has {sorted(boxes)}")
    for step, (name, typed) in enumerate(TYPED):
        box = boxes[name]
        wait_for(f"{name!r} focused", lambda: has(box, Atspi.StateType.FOCUSED), program)
        Atspi.generate_keyboard_event(0, typed, Atspi.KeySynthType.STRING)
        wait_for(lambda: f"{name!r} reading {typed!r} (it reads {text(box)!r})", lambda: text(box) == typed,
                 program)
        if step + 1 < len(TYPED):
            press(TAB)
    press(RETURN)
    gpa = boxes["GPA"]
    wait_for("the GPA after Enter", lambda: text(gpa) != "", program)
    shown = {name: text(boxes[name]) for name in RESULTS}
    print(f"after Enter: {shown}")
    if shown != RESULTS:
        raise Failure(f"after Enter the results read {shown}, expected {RESULTS}")
    press(ESCAPE)
    try:
        status = program.wait(20)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs 20 s after Esc") from None
    if status != 0:
        raise Failure(f"the program ended with status {status} after Esc")


if __name__ == "__main__":
    sys.exit(run_program(check, "the worked example gives 3.471, and Esc ends the program with status 0", __doc__))
