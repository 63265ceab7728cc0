#!/usr/bin/python3
"""Starts the calculator and reads its window over AT-SPI from outside, as a screen reader does.

Usage: tst_atspi.py PROGRAM, on a desktop of its own (tools/desktop-session): an X server and a session bus.
"""
import subprocess
import sys

from atspi_client import (APPLICATION, PATIENCE, Atspi, Failure, application, children, describe, descendants,
                          has, main_window, named, run_program, text, wait_for)

PICTURES = ["Grading System of Ostrevin", "Ostrevin logo"]


def start_texts():
    texts = {}
    for n in range(1, 11):
        texts[f"Grade, course {n}"] = "" if n == 1 else "0"
        texts[f"Credit hours, course {n}"] = "0"
        texts[f"Grade points, course {n}"] = "0"
    texts.update({"Total credit hours": "", "Total grade points": "", "GPA": ""})
    return texts


def check_start(window):
    """What a reader finds before anything is typed: every failure, not only the first."""
    failures = []
    boxes = named(window, Atspi.Role.TEXT)
    for name, wanted in start_texts().items():
        if name not in boxes:
            failures.append(f"no text box named {name!r}")
        elif text(boxes[name]) != wanted:
            failures.append(f"{name!r} reads {text(boxes[name])!r}, expected {wanted!r}")
    buttons = named(window, Atspi.Role.PUSH_BUTTON)
    if sorted(buttons) != ["Exit", "OK", "Reset"]:
        failures.append(f"push buttons {sorted(buttons)}, expected Exit, OK, Reset")
    elif not has(buttons["OK"], Atspi.StateType.IS_DEFAULT):
        failures.append("OK is not announced as the default button")
    pictures = {n.get_name(): n for n in descendants(window)
                if n.get_name() in PICTURES and n.get_role() != Atspi.Role.LABEL}
    if sorted(pictures) != PICTURES:
        failures.append(f"pictures {sorted(pictures)}, expected {PICTURES}")
    elif "85 and above, A+, 4.00, Exceptional" not in pictures[PICTURES[0]].get_description():
        failures.append(f"grading scale described as {pictures[PICTURES[0]].get_description()!r}")
    if failures:
        raise Failure("\n".join(failures + ["seen:"] + [describe(n) for n in descendants(window)]))
    for name in ["Grade, course 1", "Credit hours, course 1", "Grade points, course 1", "GPA"]:
        print("  " + describe(boxes[name]))
    for node in list(buttons.values()) + list(pictures.values()):
        print("  " + describe(node))
    return boxes, buttons


def wait_for_text(box, wanted, program):
    wait_for(lambda: f"{box.get_name()!r} reading {wanted!r} (it reads {text(box)!r})",
             lambda: text(box) == wanted, program)


def type_text(keys):
    Atspi.generate_keyboard_event(0, keys, Atspi.KeySynthType.STRING)


def press_tab():
    Atspi.generate_keyboard_event(0xFF09, None, Atspi.KeySynthType.SYM)  # the Tab keysym


def check(program):
    desktop = Atspi.get_desktop(0)
    app = application(program)
    window = main_window(app, program)
    print(f"found: {describe(app)} > {describe(window)}")
    boxes, buttons = check_start(window)

    # Typed keys and a reader's "press" on OK; the reader hears the new texts and the shown results.
    grade, hours = boxes["Grade, course 1"], boxes["Credit hours, course 1"]
    wait_for("the window active with tbx1 focused",
             lambda: has(window, Atspi.StateType.ACTIVE) and has(grade, Atspi.StateType.FOCUSED), program)
    type_text("A")
    wait_for_text(grade, "A", program)
    press_tab()
    wait_for("c1 focused", lambda: has(hours, Atspi.StateType.FOCUSED), program)
    type_text("3")
    wait_for_text(hours, "3", program)
    Atspi.Action.do_action(buttons["OK"], 0)
    wait_for_text(boxes["GPA"], "3.7", program)
    for name, wanted in [("Grade, course 1", "3.7"), ("Grade points, course 1", "11.1"),
                         ("Total credit hours", "3"), ("Total grade points", "11.1")]:
        if text(boxes[name]) != wanted:
            raise Failure(f"after OK {name!r} reads {text(boxes[name])!r}, expected {wanted!r}")
    for name in ["GPA", "Grade points, course 1"]:
        if not has(boxes[name], Atspi.StateType.SHOWING):
            raise Failure(f"after OK {name!r} is still not showing")
        print("  after OK: " + describe(boxes[name]))

    # One application of the program's name, the one that holds the window, whatever the platform theme
    # loaded: by now a second bridge (GTK's, under the gtk3 theme) would have registered too.
    namesakes = [a for a in children(desktop) if a.get_name() == APPLICATION]
    if len(namesakes) != 1:
        raise Failure(f"{len(namesakes)} applications named {APPLICATION!r} on the accessibility bus: "
                      + "; ".join(f"{describe(a)} with {a.get_child_count()} children" for a in namesakes))
    print(f"  one application named {APPLICATION!r}, holding the window")

    # A reader's "press" on Exit ends the program, as a click does.
    Atspi.Action.do_action(buttons["Exit"], 0)
    try:
        code = program.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {PATIENCE:.0f} s after Exit was pressed") from None
    if code != 0:
        raise Failure(f"the program ended with code {code} after Exit")


if __name__ == "__main__":
    sys.exit(run_program(check, "fields, buttons and pictures announced with their names and texts, also after OK",
                         __doc__))
