#!/usr/bin/python3
"""The program on a desktop whose input method is ibus, as GNOME's sessions on Ubuntu and Fedora name it to Qt:
real key presses type the worked example exactly (the GPA 3.471), dead keys still compose, and Qt's ibus module is
left out, so that no daemon sits between a key and the text box; so is fcitx5's, where a desktop names fcitx5.

Usage: input_method_test.py PROGRAM, on a desktop of its own (tools/desktop-session).
"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
from atspi_client import (PATIENCE, Atspi, Failure, application, end, has, main_window, named, start,  # noqa: E402
                          stop, text, wait_for)
from gi.repository import GLib  # noqa: E402

# The worked example as typed from the first field, Tab between the fields; xdotool's key names.
WORKED_EXAMPLE = ["A", "Tab", "3", "Tab", "B", "plus", "Tab", "3", "Tab", "B", "Tab", "1", "Return"]
RESULTS = {"Total credit hours": "7", "Total grade points": "24.3", "GPA": "3.471"}
IBUS_MODULE = "libibusplatforminputcontextplugin.so"
FCITX5_MODULE = "libfcitx5platforminputcontextplugin.so"


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "30", *names], check=True, timeout=60)


def boxes_of(program):
    boxes = named(main_window(application(program), program), Atspi.Role.TEXT)
    first = boxes["Grade, course 1"]
    wait_for("the first box focused", lambda: has(first, Atspi.StateType.FOCUSED), program)
    return boxes


def worked_example(program):
    boxes = boxes_of(program)
    keys(*WORKED_EXAMPLE)
    wait_for("the GPA after Enter", lambda: text(boxes["GPA"]) != "", program)
    shown = {name: text(boxes[name]) for name in RESULTS}
    if shown != RESULTS:
        raise Failure(f"after the worked example the results read {shown}, expected {RESULTS}")


def dead_key(program):
    """A dead acute and e make é; the a after it stands alone."""
    box = boxes_of(program)["Grade, course 1"]
    keys("dead_acute", "e", "a")
    wait_for(lambda: f"the first box reading 'éa' (it reads {text(box)!r})", lambda: text(box) == "éa", program)


def no_module(module):
    """Qt's module of the input method is not loaded, and is installed, without which the check would show nothing."""
    def check(program):
        if not glob.glob(f"/usr/lib/*/qt6/plugins/platforminputcontexts/{module}"):
            raise Failure(f"{module} is not installed (tools/packages/input-method.txt)")
        boxes_of(program)
        with open(f"/proc/{program.pid}/maps", encoding="utf-8") as maps:
            if module in maps.read():
                raise Failure(f"the input method's Qt module is loaded ({module})")
    return check


CASES = [
    # name, the desktop's request, the check
    ("the worked example typed", {"QT_IM_MODULE": "ibus"}, worked_example),
    ("a dead key composed", {"QT_IM_MODULE": "ibus"}, dead_key),
    ("no ibus module where QT_IM_MODULE names ibus", {"QT_IM_MODULE": "ibus"}, no_module(IBUS_MODULE)),
    ("no ibus module where QT_IM_MODULES lists it after Wayland's", {"QT_IM_MODULES": "wayland;ibus"},
     no_module(IBUS_MODULE)),
    ("no fcitx5 module where QT_IM_MODULE names fcitx5", {"QT_IM_MODULE": "fcitx5"}, no_module(FCITX5_MODULE)),
]


def start_ibus(folder):
    """ibus-daemon as GNOME starts it, with its US keyboard engine; its caches in the folder."""
    environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, "cache"))
    daemon = subprocess.Popen(["ibus-daemon", "--panel=disable", "--xim"], env=environment,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    engine = ["ibus", "engine", "xkb:us::eng"]
    wait_for("ibus-daemon taking an engine",
             lambda: subprocess.run(engine, env=environment, capture_output=True, timeout=PATIENCE).returncode == 0,
             daemon)
    return daemon


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # A key of the desktop's keyboard map that gives the dead acute, as a layout with dead keys has.
    subprocess.run(["xmodmap", "-e", "keycode 8 = dead_acute"], check=True, timeout=PATIENCE)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        daemon = start_ibus(folder)
        try:
            for name, request, check in CASES:
                program = start(sys.argv[1], **request)
                try:
                    check(program)
                    print(f"ok: {name}")
                except (Failure, GLib.Error, subprocess.SubprocessError) as failure:
                    print(f"FAIL: {name}: {failure}")
                    failures += 1
                finally:
                    stop(program)
        finally:
            end(daemon)
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
