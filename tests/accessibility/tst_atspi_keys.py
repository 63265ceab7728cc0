#!/usr/bin/python3
"""Real key presses while assistive tools listen, this test being the tool: with a tool that follows only events
(as a magnifier does), the keys reach the boxes whole and in their order; with a tool that listens to keys and
consumes one (as Orca consumes its commands), that key never reaches a box, whether the tool registered before
the program started or while it ran. A listener signal from another client than the registry changes nothing: the
worked example typed while the registry stalls for 3 s still reaches the boxes whole and in its order.

Usage: tst_atspi_keys.py PROGRAM, on a desktop of its own (tools/desktop-session).
"""
import os
import signal
import subprocess
import sys
import threading
import time

from atspi_client import Atspi, Failure, application, has, main_window, named, start, stop, text
from gi.repository import Gio, GLib

PATIENCE = 20.0
WORKED_EXAMPLE = ["A", "Tab", "3", "Tab", "B", "plus", "Tab", "3", "Tab", "B", "Tab", "1", "Return"]
RESULTS = {"Total credit hours": "7", "Total grade points": "24.3", "GPA": "3.471"}
X, SHIFT = 0x78, 0xFFE1  # the key symbols of x and the left Shift
KEY_EVENTS = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
EVENTS = ["object:state-changed:focused", "object:text-changed:insert", "object:text-caret-moved"]


class Tool:
    """What this test listens to on the accessibility bus, answered from its own main loop."""

    def __init__(self):
        self.events = Atspi.EventListener.new(lambda event: None)
        for name in EVENTS:
            self.events.register(name)
        self.keys = None
        self.heard = []

    def listen_to_keys(self):
        """Every key pressed without modifiers, synchronously, by its key symbol; x is consumed."""
        def heard(event):
            self.heard.append(event.id)
            return event.id == X
        self.heard = []
        self.keys = Atspi.DeviceListener.new(heard)
        sync = Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME
        Atspi.register_keystroke_listener(self.keys, None, 0, KEY_EVENTS, sync)

    def stop_listening_to_keys(self):
        if self.keys:
            Atspi.deregister_keystroke_listener(self.keys, None, 0, KEY_EVENTS)
            self.keys = None


def serve(seconds):
    """Runs this tool's main loop, which answers the registry's questions, for a while."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.005)


def wait_for(what, probe, program):
    """As atspi_client's, but serving this tool's main loop meanwhile; what names the awaited thing."""
    deadline = time.monotonic() + PATIENCE
    while not probe():
        if program.poll() is not None or time.monotonic() > deadline:
            what = what() if callable(what) else what
            if program.returncode is not None:
                raise Failure(f"{what}: the program ended first, with status {program.returncode}")
            raise Failure(f"{what}: not within {PATIENCE:.0f} s")
        serve(0.02)


def press(program, *keys):
    """Real key presses, while the tool answers the registry."""
    typing = subprocess.Popen(["xdotool", "key", "--delay", "30", *keys])
    wait_for("the keys pressed", lambda: typing.poll() is not None, program)


def boxes_of(program):
    boxes = named(main_window(application(program), program), Atspi.Role.TEXT)
    wait_for("the first box focused", lambda: has(boxes["Grade, course 1"], Atspi.StateType.FOCUSED), program)
    return boxes


def expect_text(box, expected, program):
    wait_for(lambda: f"the box reading {expected!r} (it reads {text(box)!r})", lambda: text(box) == expected, program)


def events_only(tool):
    program = start(sys.argv[1])
    try:
        boxes = boxes_of(program)
        press(program, *WORKED_EXAMPLE)
        wait_for("the GPA", lambda: text(boxes["GPA"]) != "", program)
        shown = {name: text(boxes[name]) for name in RESULTS}
        if shown != RESULTS:
            raise Failure(f"after the worked example the results read {shown}, expected {RESULTS}")
    finally:
        stop(program)


def keys_before_start(tool):
    tool.listen_to_keys()
    program = start(sys.argv[1])
    try:
        box = boxes_of(program)["Grade, course 1"]
        press(program, "a", "x", "b")
        expect_text(box, "ab", program)
        if X not in tool.heard:
            raise Failure(f"the tool heard {tool.heard}, not the x it consumed")
    finally:
        stop(program)
        tool.stop_listening_to_keys()


def keys_while_running(tool):
    program = start(sys.argv[1])
    try:
        box = boxes_of(program)["Grade, course 1"]
        press(program, "a")
        expect_text(box, "a", program)
        tool.listen_to_keys()
        # Shift, which types nothing, until the program passes its keys by the tool.
        wait_for("the tool hearing the program's keys", lambda: press(program, "shift") or SHIFT in tool.heard,
                 program)
        press(program, "x", "b")
        expect_text(box, "ab", program)
    finally:
        stop(program)
        tool.stop_listening_to_keys()


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags)


def rogue_signal_then_stall(tool):
    """Another client says a keystroke listener registered; then the registry stalls while the keys are typed."""
    program = start(sys.argv[1])
    bus = accessibility_bus()
    registry = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                             GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000).unpack()[0]
    resumed = threading.Timer(3.0, os.kill, (registry, signal.SIGCONT))
    try:
        boxes = boxes_of(program)
        bus.emit_signal(None, "/org/a11y/atspi/registry/deviceeventcontroller", "org.a11y.atspi.DeviceEventListener",
                        "KeystrokeListenerRegistered", None)
        bus.flush_sync()
        os.kill(registry, signal.SIGSTOP)
        resumed.start()
        typing = subprocess.Popen(["xdotool", "key", "--delay", "30", *WORKED_EXAMPLE])
        typing.wait(PATIENCE)
        resumed.join()
        wait_for("the GPA", lambda: text(boxes["GPA"]) != "", program)
        shown = {name: text(boxes[name]) for name in RESULTS}
        if shown != RESULTS:
            grades = [text(boxes[f"Grade, course {n}"]) for n in (1, 2, 3)]
            raise Failure(f"the results read {shown}, expected {RESULTS} (grades {grades})")
    finally:
        resumed.cancel()
        os.kill(registry, signal.SIGCONT)
        stop(program)


CASES = [
    ("keys in their order while a tool follows events", events_only),
    ("a key consumed by a tool that listened to keys before the start", keys_before_start),
    ("a key consumed by a tool that began to listen to keys while the program ran", keys_while_running),
    ("keys in their order after another client's listener signal, the registry stalled", rogue_signal_then_stall),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    Atspi.get_desktop(0)
    tool = Tool()
    failures = 0
    for name, check in CASES:
        try:
            check(tool)
            print(f"ok: {name}")
        except (Failure, GLib.Error, subprocess.SubprocessError) as failure:
            print(f"FAIL: {name}: {failure}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
