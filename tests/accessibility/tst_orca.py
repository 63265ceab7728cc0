#!/usr/bin/python3
"""Runs the screen reader Orca itself with the calculator on the test desktop, sends real keys, and checks what
Orca would say at each step that matters: each course field by its name, its role and its value when the focus
reaches it (by Tab, Shift+Tab, Reset and the return from a message box), the GPA after OK wherever the focus
is, the totals and the GPA box with the name first and the value whole, and the messages.

Usage: tst_orca.py PROGRAM, on a desktop of its own (tools/desktop-session): an X server and a session bus.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from atspi_client import PATIENCE, Atspi, Failure, application, end, main_window, named, start, stop, text, wait_for
from gi.repository import GLib

HERE = os.path.dirname(os.path.abspath(__file__))
HEARING = 10.0  # seconds for Orca to say what a step makes it say; it takes well under one
# Orca 43 logs an utterance with its voice, if any, in braces; 48 with its voice or None.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: ?\{.*\}| None)?$")


class Orca:
    """Orca on this desktop, speaking into its log, and what it has said so far."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "orca.log")
        self.process = subprocess.Popen([os.path.join(HERE, "silent-orca"), self.log, os.path.join(folder, "prefs")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.heard = []
        self._read = 0
        self._partial = ""
        # "Starting ATSPI registry" (Orca 43), "Starting Atspi main event loop" (48).
        wait_for("Orca listening to the accessibility bus",
                 lambda: re.search("Starting ATSPI", self._log_text(), re.IGNORECASE), self.process)

    def _log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def listen(self):
        """Takes in the utterances logged since the last look."""
        with open(self.log, encoding="utf-8", errors="replace") as log:
            log.seek(self._read)
            chunk = log.read()
            self._read = log.tell()
        lines = (self._partial + chunk).split("\n")
        self._partial = lines.pop()
        for line in lines:
            found = UTTERANCE.search(line)
            if found:
                self.heard.append(found.group(1).strip())

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Unsaid(str):
    """A piece of an expectation that Orca must not have said in the step."""


def said_in_order(utterances, expected):
    """Whether the expected pieces come in these utterances in their order, one utterance holding one or more of
    them (Orca 48 says in one what 43 says in two, such as an image's name and its description), and no Unsaid
    piece comes at all."""
    heard = " | ".join(utterances)
    at = 0
    for piece in expected:
        if isinstance(piece, Unsaid):
            if piece in heard:
                return False
            continue
        at = heard.find(piece, at)
        if at < 0:
            return False
        at += len(piece)
    return True


def expectation(expected):
    return " ... ".join(f"(no {piece!r})" if isinstance(piece, Unsaid) else piece for piece in expected)


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=PATIENCE)


def typed(characters):
    subprocess.run(["xdotool", "type", "--delay", "100", characters], check=True,
                   timeout=PATIENCE + 0.1 * len(characters))


def window_manager():
    """openbox, which gives the window the keyboard back when a message box closes, as any desktop does."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)

    def running():
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True,
                               timeout=PATIENCE)
        return "window id" in check.stdout

    wait_for("openbox managing the desktop", running, manager)
    return manager


# How Orca names a push button's role: as AT-SPI names it, "push button" up to at-spi2-core 2.46, "button" since.
BUTTON = Atspi.role_get_name(Atspi.Role.PUSH_BUTTON)


def gpa_news(app):
    """What Orca says of the GPA that OK shows, as the program's Qt tells it."""
    qt = tuple(int(part) for part in app.get_toolkit_version().split(".")[:2])
    if qt >= (6, 8):
        # An announcement, read out as it is: no notification shows.
        return [Unsaid("notification"), "GPA 3.471"]
    # A notification of the application, named GPA and described by the GPA.
    return ["notification GPA", "3.471"]


def steps(gpa):
    """(what the user does, the keys or text, the box whose text the step waits for, its text, what Orca says);
    gpa is what Orca says of the GPA after OK."""
    return [
        ("start", [], None, None, ["Grade, course 1 text"]),
        ("type A", ["type:A"], "Grade, course 1", "A", []),
        ("Tab to the hours", ["Tab"], None, None, ["Credit hours, course 1 text"]),
        ("type 3", ["type:3"], "Credit hours, course 1", "3", []),
        ("Tab to the next grade", ["Tab"], None, None, ["Grade, course 2 text"]),
        ("type B+", ["type:B+"], "Grade, course 2", "B+", []),
        ("Tab to its hours", ["Tab"], None, None, ["Credit hours, course 2 text"]),
        ("type 3", ["type:3"], "Credit hours, course 2", "3", []),
        ("Tab", ["Tab"], None, None, ["Grade, course 3 text"]),
        ("type B", ["type:B"], "Grade, course 3", "B", []),
        ("Tab", ["Tab"], None, None, ["Credit hours, course 3 text"]),
        ("type 1", ["type:1"], "Credit hours, course 3", "1", []),
        # Orca says a capital letter by itself.
        ("Shift+Tab back to a grade", ["shift+Tab"], None, None, ["Grade, course 3 text", "B", "selected"]),
        ("Shift+Tab back to hours", ["shift+Tab"], None, None, ["Credit hours, course 2 text", "3 selected"]),
        ("Enter runs OK where the focus is", ["Return"], "GPA", "3.471", gpa),
        ("Alt+O", ["alt+o"], None, None, [f"OK {BUTTON}"] + gpa),
        ("Tab to Reset", ["Tab"], None, None, [f"Reset {BUTTON}"]),
        ("Tab to Exit", ["Tab"], None, None, [f"Exit {BUTTON}"]),
        ("Tab to the logo", ["Tab"], None, None, ["Ostrevin logo image"]),
        ("Tab to the grading scale", ["Tab"], None, None, ["Grading System of Ostrevin image", "85 and above"]),
        ("Tab to the total credit hours", ["Tab"], None, None, ["Total credit hours text", "7 selected"]),
        ("Tab to the total grade points", ["Tab"], None, None, ["Total grade points text", "24.3 selected"]),
        ("Tab to the GPA", ["Tab"], None, None, ["GPA text", "3.471 selected"]),
        ("Shift+Tab back to Reset", ["shift+Tab"] * 6, None, None, [f"Reset {BUTTON}"]),
        ("Space on Reset", ["space"], "Grade, course 1", "", ["Grade, course 1 text"]),
        ("Tab to the hours", ["Tab"], None, None, ["Credit hours, course 1 text"]),
        ("type x", ["type:x"], "Credit hours, course 1", "x", []),
        ("Enter with bad hours", ["Return"], None, None,
         ["alert", "Credit hours in row 1 must be one digit from 0 to 9.", f"OK {BUTTON}"]),
        ("Enter closes the message", ["Return"], None, None, ["Credit hours, course 1 text", "x"]),
        ("type 0 for x", ["BackSpace", "type:0"], "Credit hours, course 1", "0", []),
        ("Enter with no hours", ["Return"], None, None, ["alert", "Enter Grade and Hours"]),
        ("Enter closes the message, back to the first grade", ["Return"], None, None, ["Grade, course 1 text"]),
    ]


def check(program, orca):
    app = application(program)
    window = main_window(app, program)
    boxes = named(window, Atspi.Role.TEXT)
    failures = []
    for number, (what, keys, box, wanted, expected) in enumerate(steps(gpa_news(app))):
        orca.listen()
        before = len(orca.heard) if number else 0  # Orca may have spoken of the new window already
        for k in keys:
            if k.startswith("type:"):
                typed(k[len("type:"):])
            else:
                # A key at a time, once Orca has taken the one before: it echoes each.
                echoed = len(orca.heard)
                key(k)
                wait_for(f"Orca taking the key {k}", lambda: orca.listen() or len(orca.heard) > echoed, program)
        if box is not None:
            wait_for(lambda: f"{box!r} reading {wanted!r} (it reads {text(boxes[box])!r})",
                     lambda: text(boxes[box]) == wanted, program)
        deadline = time.monotonic() + HEARING
        while True:
            orca.listen()
            heard = orca.heard[before:]
            if said_in_order(heard, expected) or time.monotonic() > deadline or program.poll() is not None:
                break
            time.sleep(0.05)
        shown = " | ".join(heard)
        if said_in_order(heard, expected):
            print(f"  {what}: {shown}")
        else:
            print(f"  {what}: {shown}   <- expected {expectation(expected)}")
            failures.append(f"{what}: Orca said {shown!r}, expected {expectation(expected)!r}")
        if program.poll() is not None:
            failures.append(f"the program ended with code {program.returncode} after {what}")
            break
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        manager = window_manager()
        orca = Orca(folder)
        program = start(sys.argv[1])
        try:
            failures = check(program, orca)
        except (Failure, GLib.Error) as failure:
            failures = [str(failure)]
        finally:
            stop(program)
            orca.stop()
            end(manager)
    if failures:
        print("FAIL: " + "\n".join(failures), file=sys.stderr)
        return 1
    print("PASS: Orca names each field, its role and its value, says the GPA after OK, and reads the messages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
