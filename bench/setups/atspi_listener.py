#!/usr/bin/python3
"""What assistive tools put on the desktop's accessibility bus, for the session benchmark: accessibility turned on
as a screen reader turns it on, and what such a tool listens to.

Usage: atspi_listener.py on|events|keystrokes READY_FILE
  on          turns accessibility on (org.a11y.Status ScreenReaderEnabled) and listens to nothing
  events      and listens to the focus, text and caret news of every application, as a magnifier or a braille
              display follows them
  keystrokes  and besides takes every key press before the application does, synchronously, and may consume it,
              as Orca does; it consumes none
Writes READY_FILE once it listens; on SIGTERM it turns accessibility off again and ends.
"""
import signal
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

EVENTS = ["object:state-changed:focused", "object:text-changed:insert", "object:text-changed:delete",
          "object:text-caret-moved", "window:activate"]


def screen_reader(enabled):
    Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", enabled))),
        None, Gio.DBusCallFlags.NONE, 5000)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("on", "events", "keystrokes"):
        sys.exit(__doc__)
    mode, ready = sys.argv[1:]
    Atspi.init()
    screen_reader(True)
    kept = []
    if mode in ("events", "keystrokes"):
        listener = Atspi.EventListener.new(lambda event: None)
        for name in EVENTS:
            listener.register(name)
        kept.append(listener)
    key_events = (1 << Atspi.EventType.KEY_PRESSED_EVENT) | (1 << Atspi.EventType.KEY_RELEASED_EVENT)
    keys = None
    if mode == "keystrokes":
        keys = Atspi.DeviceListener.new(lambda event: False)
        Atspi.register_keystroke_listener(
            keys, None, 0, key_events, Atspi.KeyListenerSyncType.SYNCHRONOUS | Atspi.KeyListenerSyncType.CANCONSUME)

    def end():
        # The registry keeps the keystroke listener of a tool that has gone, so it is taken back first.
        if keys:
            Atspi.deregister_keystroke_listener(keys, None, 0, key_events)
        screen_reader(False)
        Atspi.event_quit()
        return GLib.SOURCE_REMOVE

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, end)
    with open(ready, "w", encoding="utf-8"):
        pass
    Atspi.event_main()


if __name__ == "__main__":
    main()
