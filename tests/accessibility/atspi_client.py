"""What the AT-SPI tests share: the calculator started on the test desktop and its window read from outside, as a
screen reader does. The tests run on a desktop of their own (tools/desktop-session)."""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APPLICATION = "ostrevin-gpa-calculator"
TITLE = 'Ostrevin "GPA" Calculation System'
PATIENCE = 20.0  # seconds for anything to appear; a whole run takes a few

# How long a call waits for its answer, said rather than left to libatspi, whose own wait is 800 ms once a program
# has been seen for 15 s and longer before: a slow answer would then fail or not by when it was asked.
REPLY_PATIENCE_MS = int(PATIENCE * 1000)
Atspi.set_timeout(REPLY_PATIENCE_MS, REPLY_PATIENCE_MS)


class Failure(Exception):
    pass


def wait_for(what, probe, program, patience=PATIENCE):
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


def gone(error):
    """Whether a call failed because its object had gone since it was found (a message box closed, say)."""
    return "No such object path" in error.message or "UnknownObject" in error.message


def ask(node, question):
    """question(node), or None where the object has gone in between."""
    try:
        return question(node)
    except GLib.Error as error:
        if gone(error):
            return None
        raise


def matching(nodes, role=None, name=None):
    """The nodes of that role and name (either left open); those that have gone since they were found left out."""
    return [n for n in nodes
            if (role is None or ask(n, Atspi.Accessible.get_role) == role)
            and (name is None or ask(n, Atspi.Accessible.get_name) == name)]


def windows(app, role=None, name=None):
    """The application's windows of that role and name, as matching() takes them."""
    return matching(children(app), role, name)


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def has(node, state):
    return node.get_state_set().contains(state)


def describe(node):
    states = [s.value_nick for s in Atspi.StateType.__enum_values__.values() if has(node, s)]
    line = f"{node.get_role_name()} {node.get_name()!r}"
    if node.get_role() == Atspi.Role.TEXT:
        line += f" text={text(node)!r}"
    if node.get_role() == Atspi.Role.PUSH_BUTTON:
        line += f" actions={Atspi.Action.get_n_actions(node)}"
    if node.get_description():
        line += f" description={node.get_description()[:40]!r}..."
    return line + f" [{','.join(sorted(states))}]"


def named(window, role):
    """The window's controls of one role by accessible name; the first of a name wins."""
    found = {}
    for node in descendants(window):
        if node.get_role() == role:
            found.setdefault(node.get_name(), node)
    return found


def start(program_path, **environment):
    """Starts the program with its accessibility on, once the accessibility bus is there for it to find."""
    # Asking for the desktop starts the accessibility bus.
    Atspi.get_desktop(0)
    return subprocess.Popen([program_path],
                            env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **environment))


def application(program):
    desktop = Atspi.get_desktop(0)
    return wait_for(f"application {APPLICATION!r} on the accessibility bus",
                    lambda: next((a for a in children(desktop) if a.get_name() == APPLICATION), None), program)


def main_window(app, program):
    return wait_for(f"window {TITLE!r}", lambda: next(iter(windows(app, name=TITLE)), None), program)


def stop(program):
    if program.poll() is None:
        program.kill()
        program.wait()


def end(process, patience=10):
    """Asks a helper (a window manager, a daemon) to end, and ends it if it has not within patience seconds."""
    process.terminate()
    try:
        process.wait(patience)
    except subprocess.TimeoutExpired:
        stop(process)


def run_program(check, passed, usage):
    """Starts the program named on the command line, runs check(program) and returns the exit status: 0 with the
    passed line printed, 1 on a Failure. The program never outlives it."""
    if len(sys.argv) != 2:
        sys.exit(usage)
    program = start(sys.argv[1])
    try:
        check(program)
    except (Failure, GLib.Error) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        stop(program)
    print(f"PASS: {passed}")
    return 0
