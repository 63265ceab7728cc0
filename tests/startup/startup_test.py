#!/usr/bin/python3
"""Starts the calculator as a user does, types the worked example with key presses, runs OK with Enter and
reads the GPA 3.471 over AT-SPI; then Esc must end the program with status 0.

Usage: startup_test.py PROGRAM, on a desktop of its own (tools/desktop-session). It checks the built program in
the tests and the installed one in the package's autopkgtest.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

TITLE = 'Ostrevin "GPA" Calculation System'
PATIENCE = 30.0  # seconds for each thing to appear; a start takes about one
# The worked example as typed from the first field: each text, then Tab to the next field.
TYPED = [("Grade, course 1", "A"), ("Credit hours, course 1", "3"), ("Grade, course 2", "B+"),
         ("Credit hours, course 2", "3"), ("Grade, course 3", "B"), ("Credit hours, course 3", "1")]
RESULTS = {"Total credit hours": "7", "Total grade points": "24.3", "GPA": "3.471"}
TAB, RETURN, ESCAPE = 0xFF09, 0xFF0D, 0xFF1B


class Failure(Exception):
    pass


def wait_for(what, probe, program):
    deadline = time.monotonic() + PATIENCE
    while not (found := probe()):
        if program.poll() is not None:
            raise Failure(f"{what}: the program ended first, with status {program.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not seen within {PATIENCE:.0f} s")
        time.sleep(0.05)
    return found


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def text_boxes(node, found):
    for child in filter(None, children(node)):
        if child.get_role() == Atspi.Role.TEXT:
            found.setdefault(child.get_name(), child)
        text_boxes(child, found)
    return found


def text(box):
    return Atspi.Text.get_text(box, 0, Atspi.Text.get_character_count(box))


def focused(box):
    return box.get_state_set().contains(Atspi.StateType.FOCUSED)


def press(keysym):
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


def run(program):
    def window():
        for application in filter(None, children(Atspi.get_desktop(0))):
            for candidate in filter(None, children(application)):
                if candidate.get_name() == TITLE:
                    return candidate
        return None

    boxes = text_boxes(wait_for(f"the window {TITLE!r}", window, program), {})
    missing = [name for name, _ in TYPED if name not in boxes] + [name for name in RESULTS if name not in boxes]
    if missing:
        raise Failure(f"no text boxes named {missing}; the window has {sorted(boxes)}")
    for step, (name, typed) in enumerate(TYPED):
        box = boxes[name]
        wait_for(f"{name!r} focused", lambda: focused(box), program)
        Atspi.generate_keyboard_event(0, typed, Atspi.KeySynthType.STRING)
        wait_for(f"{name!r} reading {typed!r} (it reads {text(box)!r})", lambda: text(box) == typed, program)
        if step + 1 < len(TYPED):
            press(TAB)
    press(RETURN)
    gpa = boxes["GPA"]
    wait_for(f"the GPA after Enter (it reads {text(gpa)!r})", lambda: text(gpa) != "", program)
    shown = {name: text(boxes[name]) for name in RESULTS}
    print(f"after Enter: {shown}")
    if shown != RESULTS:
        raise Failure(f"after Enter the results read {shown}, expected {RESULTS}")
    press(ESCAPE)
    try:
        status = program.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {PATIENCE:.0f} s after Esc") from None
    if status != 0:
        raise Failure(f"the program ended with status {status} after Esc")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Atspi.get_desktop(0)  # starts the accessibility bus, so it is there when the program looks for it
    program = subprocess.Popen([sys.argv[1]], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    try:
        run(program)
    except (Failure, GLib.Error) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    print("PASS: the worked example gives 3.471, and Esc ends the program with status 0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
