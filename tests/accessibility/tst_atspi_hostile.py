#!/usr/bin/python3
"""Sends the calculator what a careless or hostile assistive tool may send over AT-SPI, and checks that the window
takes it as it takes typing: offsets and lengths checked, limits kept, whole characters, no write into what the
user cannot edit, a write of any size answered, and no command run inside another.

Usage: tst_atspi_hostile.py PROGRAM, on a desktop of its own (tools/desktop-session): an X server and a session bus.
"""
import os
import subprocess
import sys
import time

from atspi_client import (APPLICATION, REPLY_PATIENCE_MS, Atspi, Failure, application, children, has, main_window,
                          matching, named, run_program, text, wait_for, windows)
from gi.repository import GLib

FACE = "\U0001F600"  # one character of two UTF-16 units
EDIT = Atspi.EditableText


def edit_cases():
    """(what, box, edit, text after, reply): the boxes start at "0"; None where the reply is Qt's own, always true."""
    return [
        ("a length past the text takes what there is", "Grade, course 2",
         lambda box: EDIT.insert_text(box, 0, "5", 1000), "50", True),
        ("a length shorter than the text takes that many of its characters", "Grade, course 2",
         lambda box: EDIT.insert_text(box, 1, "AB", 1), "5A0", True),
        ("an offset past the end appends", "Grade, course 3",
         lambda box: EDIT.insert_text(box, 2**31 - 1, "B", 1), "0B", True),
        ("a negative offset is refused", "Grade, course 4",
         lambda box: EDIT.insert_text(box, -1, "B", 1), "0", False),
        ("the length shortens the text, which is cut like a paste", "Grade, course 5",
         lambda box: EDIT.insert_text(box, 0, "ABCDEFG", 3), "ABC0", True),
        ("a negative length is refused", "Grade, course 6",
         lambda box: EDIT.insert_text(box, 0, "AB", -2), "0", False),
        ("an inserted character that does not fit goes whole", "Grade, course 7",
         lambda box: EDIT.insert_text(box, 1, "AB" + FACE, 4), "0AB", True),
        ("new contents keep whole characters", "Grade, course 8",
         lambda box: EDIT.set_text_contents(box, "A" + FACE + FACE), "A" + FACE, None),
        ("a reversed range deletes nothing", "Grade, course 9",
         lambda box: EDIT.delete_text(box, 1, 0), "0", None),
        ("a range from before the start deletes nothing", "Grade, course 10",
         lambda box: EDIT.delete_text(box, -3, 1), "0", None),
        ("new contents are cut to the limit", "Credit hours, course 1",
         lambda box: EDIT.set_text_contents(box, "12"), "1", None),
        ("a cut to the end empties the box", "Credit hours, course 2",
         lambda box: EDIT.cut_text(box, 0, -1), "", None),
        ("a paste past the end appends what was cut", "Credit hours, course 2",
         lambda box: EDIT.paste_text(box, 5), "0", None),
        # The grade-point cells lie in a disabled frame: the user cannot edit them, nor can a tool.
        ("a cell takes no new contents", "Grade points, course 5",
         lambda box: EDIT.set_text_contents(box, "HACK!"), "0", False),
        ("a cell takes no insertion", "Grade points, course 5",
         lambda box: EDIT.insert_text(box, 0, "9", 1), "0", False),
        ("a cell takes no deletion", "Grade points, course 5",
         lambda box: EDIT.delete_text(box, 0, -1), "0", False),
        ("a cell takes no paste", "Grade points, course 5",
         lambda box: EDIT.paste_text(box, 0), "0", False),
    ]


def check_edits(boxes):
    failures = []
    for what, name, edit, wanted, reply in edit_cases():
        box = boxes[name]
        try:
            replied = edit(box)
        except GLib.Error as error:
            failures.append(f"{what}: {name!r} answered {error.message}")
            continue
        shown = text(box)
        print(f"  {what}: {name!r} reads {shown!r}, the reply was {replied}")
        if shown != wanted:
            failures.append(f"{what}: {name!r} reads {shown!r}, expected {wanted!r}")
        if reply is not None and replied != reply:
            failures.append(f"{what}: {name!r} replied {replied}, expected {reply}")
    for name, node in boxes.items():
        cell = name.startswith("Grade points")
        interfaces = Atspi.Accessible.get_interfaces(node)
        if has(node, Atspi.StateType.EDITABLE) == cell or ("EditableText" in interfaces) == cell:
            failures.append(f"{name!r} is {'' if cell else 'not '}announced as editable: {interfaces}")
        if cell and not has(node, Atspi.StateType.READ_ONLY):
            failures.append(f"{name!r} is not announced as read-only")
    return failures


def peak_memory(program):
    """The program's peak resident memory so far, in bytes."""
    with open(f"/proc/{program.pid}/status") as status:
        line = next(line for line in status if line.startswith("VmHWM:"))
    return int(line.split()[1]) * 1024


def paste_cases():
    """(what, selection_owner's arguments, box, text after): a tool's paste while another program holds the
    clipboard, answered as the box's own paste is, by a second or so and with no more than the box can take."""
    return [
        ("an owner's text", ["text", "B+"], "Grade, course 6", "B+0"),
        ("an owner that never answers", ["silent"], "Grade, course 4", "0"),
        ("an owner of 200 MB", ["large", "200000000"], "Grade, course 10", "1230"),
    ]


def check_pastes(boxes, program):
    failures = []
    for what, arguments, name, wanted in paste_cases():
        owner = subprocess.Popen([os.environ["SELECTION_OWNER"], *arguments], stdout=subprocess.PIPE, text=True)
        try:
            if owner.stdout.readline().strip() != "ready":
                failures.append(f"{what}: the clipboard's owner did not start")
                continue
            before = peak_memory(program)
            start = time.monotonic()
            EDIT.paste_text(boxes[name], 0)
            took = time.monotonic() - start
            grown = peak_memory(program) - before
            shown = text(boxes[name])
            print(f"  {what}: {name!r} reads {shown!r} after {took:.2f} s, peak memory {grown / 2**20:.0f} MiB more")
            if shown != wanted:
                failures.append(f"{what}: {name!r} reads {shown!r}, expected {wanted!r}")
            # Qt's own paste waits 5 s for each of its three requests, and takes in all the owner sends.
            if took > 5:
                failures.append(f"{what}: the paste held the program {took:.1f} s")
            if grown > 50 * 2**20:
                failures.append(f"{what}: the paste took {grown / 2**20:.0f} MiB")
        finally:
            owner.kill()
            owner.wait()
    return failures


WRITE_PATIENCE_S = 120  # for an answer to a write of 100 MB or more

# A second assistive tool, for a write that its own connection may not survive.
OVERSIZED_WRITER = """
import sys
sys.path.insert(0, sys.argv[1])
from atspi_client import Atspi, APPLICATION, children, descendants
Atspi.set_timeout(int(sys.argv[4]) * 1000, int(sys.argv[4]) * 1000)
app = next(a for a in children(Atspi.get_desktop(0)) if a.get_name() == APPLICATION)
box = next(n for n in descendants(app) if n.get_name() == sys.argv[2])
try:
    Atspi.EditableText.set_text_contents(box, "7" * int(sys.argv[3]))
except Exception as error:
    print(error)
    sys.exit(1)
"""


def check_large_writes(boxes, app, program):
    """Writes of 100 MB, which reach the program, and of more than D-Bus's 128 MiB for one message, which the bus
    refuses by closing the writer's connection. The program answers afterwards either way."""
    failures = []
    window_children = main_window(app, program).get_child_count()
    name = "Credit hours, course 9"
    # 100 MB cross the bus twice and are read by the program; the sanitizers' build takes seconds for it.
    Atspi.set_timeout(WRITE_PATIENCE_S * 1000, WRITE_PATIENCE_S * 1000)
    start = time.monotonic()
    try:
        written = EDIT.set_text_contents(boxes[name], "7" * 100_000_000)
    finally:
        Atspi.set_timeout(REPLY_PATIENCE_MS, REPLY_PATIENCE_MS)
    print(f"  a write of 100 MB: answered {written} after {time.monotonic() - start:.1f} s")
    if not written:
        failures.append("the 100 MB write was refused")
    if text(boxes[name]) != "7":
        failures.append(f"after the 100 MB write {name!r} reads {text(boxes[name])!r}")
    here = sys.path[0]
    writer = subprocess.run([sys.executable, "-c", OVERSIZED_WRITER, here, "Grade, course 1", str(140_000_000),
                             str(WRITE_PATIENCE_S)], capture_output=True, text=True, timeout=2 * WRITE_PATIENCE_S)
    print(f"  a second tool writing 140 MB: status {writer.returncode}, {writer.stdout.strip()!r}")
    if program.poll() is not None:
        failures.append(f"the program ended with code {program.returncode} after the large writes")
        return failures
    # Fresh questions over the program's connection: its children, a name, a text.
    Atspi.Accessible.clear_cache(app)
    window = main_window(app, program)
    if len(children(window)) != window_children:
        failures.append(f"after the large writes the window has {len(children(window))} children, "
                        f"{window_children} before")
    if text(boxes["Credit hours, course 4"]) != "x" or text(boxes["Grade, course 1"]) != "3.7":
        failures.append("after the large writes the boxes read "
                        f"{text(boxes['Credit hours, course 4'])!r} and {text(boxes['Grade, course 1'])!r}")
    print("  the program answers after writes of 100 MB and 140 MB")
    return failures


def pressed(node):
    Atspi.Accessible.clear_cache(node)
    return has(node, Atspi.StateType.PRESSED)


def press(button, program):
    """A reader's press; Qt animates it and clicks a moment later, once the button is up again."""
    Atspi.Action.do_action(button, 0)
    wait_for(f"{button.get_name()!r} up again after the press", lambda: not pressed(button), program)


def alerts(app):
    return windows(app, Atspi.Role.ALERT)


def check_commands_while_message(app, boxes, buttons, program):
    """OK, Reset and Exit pressed by a reader while the message box is open: the window behind the box takes
    no input, so they do nothing; Exit included, which works once the box is closed (check_exit)."""
    failures = []
    Atspi.Action.do_action(buttons["Reset"], 0)
    wait_for("the sheet reset", lambda: text(boxes["Credit hours, course 2"]) == "0" and
             text(boxes["Grade, course 2"]) == "0", program)
    EDIT.set_text_contents(boxes["Grade, course 1"], "A")
    EDIT.set_text_contents(boxes["Credit hours, course 1"], "3")
    EDIT.set_text_contents(boxes["Credit hours, course 4"], "x")
    Atspi.Action.do_action(buttons["OK"], 0)
    wait_for("the message box", lambda: alerts(app), program)
    for name in ["OK", "OK", "OK", "Reset", "Exit"]:
        press(buttons[name], program)
        print(f"  {name} pressed while the message is open")
    if len(alerts(app)) != 1:
        failures.append(f"{len(alerts(app))} message boxes open after the presses")
    for name, wanted in [("Credit hours, course 4", "x"), ("Grade points, course 1", "11.1"), ("GPA", "")]:
        if text(boxes[name]) != wanted:
            failures.append(f"while the message is open {name!r} reads {text(boxes[name])!r}, expected {wanted!r}")
    box_ok = next(n for n in named(alerts(app)[0], Atspi.Role.PUSH_BUTTON).values())
    listed = children(app)  # the box among them, asked after it has closed
    Atspi.Action.do_action(box_ok, 0)
    wait_for("the message box closed", lambda: not alerts(app), program)
    # What a poll meets when the box closes between its list and its question: the box is gone, not an error.
    if matching(listed, Atspi.Role.ALERT):
        failures.append("the message box, listed while open, is still there once closed")
    for name, wanted in [("Credit hours, course 4", "x"), ("Grade points, course 1", "11.1"), ("GPA", "")]:
        if text(boxes[name]) != wanted:
            failures.append(f"after the message {name!r} reads {text(boxes[name])!r}, expected {wanted!r}")
    return failures


def check_exit(buttons, program):
    Atspi.Action.do_action(buttons["Exit"], 0)
    try:
        code = program.wait(20)
    except subprocess.TimeoutExpired:
        return ["Exit pressed after the message did not end the program"]
    print(f"  Exit pressed once the message is closed: the program ended with code {code}")
    return [] if code == 0 else [f"the program ended with code {code} after Exit"]


def check(program):
    app = application(program)
    window = main_window(app, program)
    wait_for("the window active", lambda: has(window, Atspi.StateType.ACTIVE), program)
    boxes = named(window, Atspi.Role.TEXT)
    buttons = named(window, Atspi.Role.PUSH_BUTTON)
    failures = []
    for title, part in [("edits", lambda: check_edits(boxes)),
                        ("pastes from another program", lambda: check_pastes(boxes, program)),
                        ("commands while the message is open",
                         lambda: check_commands_while_message(app, boxes, buttons, program)),
                        ("large writes", lambda: check_large_writes(boxes, app, program)),
                        ("exit", lambda: check_exit(buttons, program))]:
        print(f"{title}:")
        try:
            failures += part()
        except (Failure, GLib.Error) as failure:
            failures.append(f"{title}: {failure}")
        if program.poll() is not None and title != "exit":
            failures.append(f"the program ended with code {program.returncode} during the {title}")
            break
    if failures:
        raise Failure("\n".join(failures))


if __name__ == "__main__":
    sys.exit(run_program(check, f"{APPLICATION} takes what a tool writes as it takes typing, and runs no command inside another", __doc__))
