#!/usr/bin/python3
"""Real key presses while this test is the accessibility registry itself (org.a11y.atspi.Registry on the
accessibility bus): it decides what the program hears of keystroke listeners, when and from whom, and it sees every
key that the program offers it before letting the key on. Keys skip the registry only while its current owner has
answered that no tool listens to keys: another client's listener signal changes nothing, the registry's own signal
and a registry started anew are asked again and keys wait for the answer, an answer of another type or an error keeps
them waiting, a tool's key is consumed, and no key that skips the registry overtakes one that still waits.

Usage: tst_atspi_keys_registry.py PROGRAM, on a desktop of its own (tools/desktop-session).
"""
import os
import subprocess
import sys
import tempfile
import time

from atspi_client import APPLICATION, PATIENCE, Failure, stop
from gi.repository import Gio, GLib

REGISTRY = "org.a11y.atspi.Registry"
ROOT = "/org/a11y/atspi/accessible/root"
CONTROLLER = "/org/a11y/atspi/registry/deviceeventcontroller"
ACCESSIBLE = "org.a11y.atspi.Accessible"
LISTENER_SIGNALS = "org.a11y.atspi.DeviceEventListener"
LISTENER_TYPE = "(souua(iisi)u(bbb))"
LISTENERS = "a" + LISTENER_TYPE
FOCUSED = 1 << 12  # AT-SPI's state FOCUSED, in the first word of GetState's answer
PRESS = 0  # NotifyListenersSync's first field: 0 a press, 1 a release
X = "x"  # the key that a tool listening to keys consumes here
WORKED_EXAMPLE = ["A", "Tab", "3", "Tab", "B", "plus", "Tab", "3", "Tab", "B", "Tab", "1", "Return"]
# The presses the worked example offers the registry, by the text Qt's bridge gives them (the Shift of the capitals
# and of + has none); whichever waits must wait in this order.
OFFERED_PRESSES = ["A", "Tab", "3", "Tab", "B", "+", "Tab", "3", "Tab", "B", "Tab", "1", "Return"]
RESULTS = {"Total credit hours": "7", "Total grade points": "24.3", "GPA": "3.471"}
# A keystroke listener as the registry lists it: bus name, path, kind, key set, event types, modifiers, and
# whether it is synchronous, preemptive, global.
LISTENER = (":1.1", "/org/a11y/atspi/listeners/0", 0, 0, [], 0, (True, True, False))


def serve(seconds=0.0):
    """Runs this test's main loop, where the registry answers, for a while (at least one round)."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.005)


def wait_for(what, probe, program, patience=PATIENCE):
    """Serves the main loop until probe() is true; what names the awaited thing in the failure."""
    deadline = time.monotonic() + patience
    while not probe():
        if program.process.poll() is not None or time.monotonic() > deadline:
            what = what() if callable(what) else what
            if program.process.returncode is not None:
                raise Failure(f"{what}: the program ended first, with status {program.process.returncode}")
            raise Failure(f"{what}: not within {patience:.0f} s")
        serve(0.01)


def call(connection, name, path, interface, method, arguments=None):
    """A method call answered while the main loop goes on serving the registry (the program may be asking it
    something meanwhile); the call's own timeout bounds it."""
    done = []
    connection.call(name, path, interface, method, arguments, None, Gio.DBusCallFlags.NONE, int(PATIENCE * 1000),
                    None, lambda source, result: done.append(result))
    context = GLib.MainContext.default()
    while not done:
        context.iteration(True)
    return connection.call_finish(done[0]).unpack()


def connect(address):
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags)


def bus_call(connection, method, signature, *arguments):
    return call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                GLib.Variant(f"({signature})", arguments))


class Registry:
    """The registry as this test plays it, on a connection of its own: the program registers with it and asks it
    about keystroke listeners and about every key. What it answers, and whether it answers at once or holds a call,
    is set by the case; every key offered is kept, as (press or release, text)."""

    def __init__(self, address):
        self.connection = connect(address)
        self.connection.add_filter(self._filter)
        self.program = None  # the program's name on the bus, from its registration
        self.keystroke_listeners = lambda message: reply(message, LISTENERS, [])
        # Some tool follows events, so that Qt's bridge holds keys for the registry at all.
        self.registered_events = [(":1.1", "object:state-changed:focused")]
        self.consumes_x = False
        self.holding = set()  # the methods whose calls are held unanswered
        self.held = {}  # method: the calls held
        self.asked = 0  # GetKeystrokeListeners calls received
        self.offered = []
        self.when_received = None  # called with each call's method once it is answered or held

    def own(self):
        """Takes the registry's name where nobody holds it, or next after its holder."""
        bus_call(self.connection, "RequestName", "su", REGISTRY, 0)

    def release(self):
        bus_call(self.connection, "ReleaseName", "s", REGISTRY)

    def owns(self):
        owner = bus_call(self.connection, "GetNameOwner", "s", REGISTRY)[0]
        return owner == self.connection.get_unique_name()

    def hold(self, *methods):
        self.holding.update(methods)

    def answer_held(self, method, answer=None):
        """Answers the calls held of a method, as it answers them now or by answer(message)."""
        self.holding.discard(method)
        for message in self.held.pop(method, []):
            self._send((answer or self._answer)(message))

    def emit(self, path, interface, member, signature, *arguments):
        self.connection.emit_signal(None, path, interface, member, GLib.Variant(f"({signature})", arguments))

    def ping(self):
        """Returns once the program has handled what this registry sent it before: its bridge takes a call after
        the answers and signals that came before it from the same sender."""
        call(self.connection, self.program, ROOT, ACCESSIBLE, "GetRoleName")

    def _filter(self, connection, message, incoming):
        # On GDBus's own thread: the answer is made on the main loop, in the order the calls came.
        if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
            GLib.idle_add(self._receive, message)
            return None
        return message

    def _receive(self, message):
        member = message.get_member()
        if member == "GetKeystrokeListeners":
            self.asked += 1
        elif member == "NotifyListenersSync":
            event = message.get_body().unpack()[0]
            self.offered.append((event[0], event[5]))
        if member in self.holding:
            self.held.setdefault(member, []).append(message)
        else:
            self._send(self._answer(message))
        if self.when_received:
            self.when_received(member)
        return GLib.SOURCE_REMOVE

    def _answer(self, message):
        member = message.get_member()
        if member == "Embed":
            self.program = message.get_sender()
            return reply(message, "(so)", (self.connection.get_unique_name(), ROOT))
        if member == "GetRegisteredEvents":
            return reply(message, "a(ss)", self.registered_events)
        if member == "GetKeystrokeListeners":
            return self.keystroke_listeners(message)
        if member == "NotifyListenersSync":
            event = message.get_body().unpack()[0]
            return reply(message, "b", self.consumes_x and event[5] == X)
        return Gio.DBusMessage.new_method_error_literal(message, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       f"{member} is not played here")

    def _send(self, message):
        self.connection.send_message(message, Gio.DBusSendMessageFlags.NONE)


def reply(message, signature, value):
    answer = Gio.DBusMessage.new_method_reply(message)
    answer.set_body(GLib.Variant(f"({signature})", (value,)))
    return answer


def error(name):
    return lambda message: Gio.DBusMessage.new_method_error_literal(message, name, "refused by the test")


class Program:
    """The program on the test's accessibility bus, its boxes found by name through its own AT-SPI objects (the
    registry being this test, no client library lists it), what it writes to stderr kept."""

    def __init__(self, path, registry):
        self.registry = registry
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([path], stderr=self.stderr,
                                        env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        self.boxes = {}

    def find_boxes(self):
        wait_for("the program registered with the registry", lambda: self.registry.program, self)
        wait_for(f"{APPLICATION}'s text boxes", self._walk, self)
        wait_for("the first box focused", lambda: self.focused("Grade, course 1"), self)

    def _walk(self):
        pending = [ROOT]
        while pending:
            path = pending.pop()
            for _, child in self._call(path, ACCESSIBLE, "GetChildren")[0]:
                pending.append(child)
                if self._call(child, ACCESSIBLE, "GetRoleName")[0] == "text":
                    name = self._call(child, "org.freedesktop.DBus.Properties", "Get",
                                      GLib.Variant("(ss)", (ACCESSIBLE, "Name")))[0]
                    self.boxes.setdefault(name, child)
        return "Grade, course 1" in self.boxes and "GPA" in self.boxes

    def _call(self, path, interface, method, arguments=None):
        return call(self.registry.connection, self.registry.program, path, interface, method, arguments)

    def text(self, name):
        return self._call(self.boxes[name], "org.a11y.atspi.Text", "GetText", GLib.Variant("(ii)", (0, -1)))[0]

    def focused(self, name):
        return bool(self._call(self.boxes[name], ACCESSIBLE, "GetState")[0][0] & FOCUSED)

    def press(self, *keys):
        typing = subprocess.Popen(["xdotool", "key", "--delay", "30", *keys])
        wait_for("the keys pressed", lambda: typing.poll() is not None, self)

    def expect_text(self, name, expected, why=""):
        wait_for(lambda: f"{name} reading {expected!r}{why} (it reads {self.text(name)!r})",
                 lambda: self.text(name) == expected, self)

    def expect_results(self):
        wait_for("the GPA", lambda: self.text("GPA") != "", self)
        shown = {name: self.text(name) for name in RESULTS}
        if shown != RESULTS:
            grades = [self.text(f"Grade, course {n}") for n in (1, 2, 3)]
            raise Failure(f"after the worked example the results read {shown}, expected {RESULTS} (grades {grades})")

    def said(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def end(self):
        stop(self.process)
        self.stderr.close()


class Case:
    """One case's registry, and the programs and other clients it starts; the programs end first, so that none asks
    for a registry once this test has let go of the name (the bus would start the real one)."""

    def __init__(self, address, program_path):
        self.address = address
        self.program_path = program_path
        self.connections = []
        self.programs = []
        self.registry = self.new_registry()

    def new_registry(self):
        registry = Registry(self.address)
        self.connections.append(registry.connection)
        return registry

    def connect(self):
        self.connections.append(connect(self.address))
        return self.connections[-1]

    def start(self):
        program = Program(self.program_path, self.registry)
        self.programs.append(program)
        program.find_boxes()
        return program

    def tell_ends(self):
        """What a program that ended by itself said last: a sanitizer's report, say."""
        for program in self.programs:
            if program.process.poll() is not None:
                print(f"  the program ended with status {program.process.returncode}, saying at the end:")
                for line in program.said().splitlines()[-30:]:
                    print(f"  {line}")

    def end(self):
        for program in self.programs:
            program.end()
        for connection in self.connections:
            connection.close_sync()


def answered(registry, program):
    """Returns once the program has asked about keystroke listeners and handled the answer."""
    wait_for("the program asking the registry about keystroke listeners", lambda: registry.asked, program)
    registry.ping()


def pressed(offered):
    return [text for kind, text in offered if kind == PRESS and text]


def rogue_signal_then_stall(case):
    """Another client says a keystroke listener registered; then the registry answers nothing more while the worked
    example is typed. Only the registry's own signals count, so the keys still skip it."""
    registry, program = case.registry, case.start()
    answered(registry, program)
    registry.hold("GetKeystrokeListeners", "NotifyListenersSync")
    rogue = case.connect()
    rogue.emit_signal(None, CONTROLLER, LISTENER_SIGNALS, "KeystrokeListenerRegistered",
                      GLib.Variant(f"({LISTENER_TYPE})", (LISTENER,)))
    # The program has handled the signal once it has answered the same client's next call.
    call(rogue, registry.program, ROOT, ACCESSIBLE, "GetRoleName")
    program.press(*WORKED_EXAMPLE)
    program.expect_results()
    if registry.offered:
        raise Failure(f"{len(pressed(registry.offered))} key presses waited for the registry after another client's "
                      f"listener signal: {pressed(registry.offered)}")


def registry_signal_then_stall(case):
    """The registry itself says a keystroke listener registered, and then answers nothing more: every key waits
    for it (Qt's bridge lets each go after its own wait) and the keys keep their order."""
    registry, program = case.registry, case.start()
    answered(registry, program)
    registry.hold("GetKeystrokeListeners", "NotifyListenersSync")
    registry.emit(CONTROLLER, LISTENER_SIGNALS, "KeystrokeListenerRegistered", LISTENER_TYPE, LISTENER)
    wait_for("the program asking the registry again after its listener signal", lambda: registry.asked == 2, program)
    program.press(*WORKED_EXAMPLE)
    program.expect_results()
    if pressed(registry.offered) != OFFERED_PRESSES:
        raise Failure(f"after the registry's listener signal it was offered {pressed(registry.offered)}, expected "
                      f"every press of the worked example in order: {OFFERED_PRESSES}")


def registry_restarting_mid_typing(case):
    """Part of the worked example typed; then another registry takes the registry's name, with a tool listening to
    keys. The program asks the new registry, its keys wait until it answers (the tool consumes an x), and once it
    answers that none listens they skip it again."""
    registry, program = case.registry, case.start()
    answered(registry, program)
    program.press("A", "Tab", "3", "Tab")
    wait_for("the second grade box focused", lambda: program.focused("Grade, course 2"), program)
    restarted = case.new_registry()
    restarted.program = registry.program
    restarted.consumes_x = True
    restarted.hold("GetKeystrokeListeners")
    restarted.own()
    registry.release()
    wait_for("the new registry holding the name", restarted.owns, program)
    wait_for("the program asking the new registry about keystroke listeners", lambda: restarted.asked, program)
    program.press("B", "plus", X, "Tab")
    wait_for("the second credit hours box focused", lambda: program.focused("Credit hours, course 2"), program)
    program.expect_text("Grade, course 2", "B+", ": the new registry's tool consumed the x")
    if pressed(restarted.offered) != ["B", "+", X, "Tab"]:
        raise Failure(f"before its answer the new registry was offered {pressed(restarted.offered)}, "
                      f"expected {['B', '+', X, 'Tab']}")
    restarted.answer_held("GetKeystrokeListeners")
    restarted.ping()
    before = len(restarted.offered)
    program.press("3", "Tab", "B", "Tab", "1", "Return")
    program.expect_results()
    if restarted.offered[before:]:
        raise Failure(f"keys waited for the new registry after it answered that no tool listens to keys: "
                      f"{pressed(restarted.offered[before:])}")


def keys_consumed(case, why):
    """a, x and b pressed while a tool listening to keys consumes x: x never reaches the box, and the program reads
    the registry's answer without complaint."""
    case.registry.consumes_x = True
    program = case.start()
    answered(case.registry, program)
    program.press("a", X, "b")
    program.expect_text("Grade, course 1", "ab", why)
    complaints = [line for line in program.said().splitlines() if "write-only" in line]
    if complaints:
        raise Failure(f"the program read the registry's answer as if it were of its type: {complaints}")


def wrong_typed_answer(signature, value):
    def check(case):
        case.registry.keystroke_listeners = lambda message: reply(message, signature, value)
        keys_consumed(case, f" after an answer of type {signature}")
    return check


def error_answer(name):
    def check(case):
        case.registry.keystroke_listeners = error(name)
        keys_consumed(case, f" after the error {name}")
    return check


def no_key_overtakes_a_held_one(case):
    """A key that Qt's bridge has taken from the registry's answer but not passed on yet when the registry answers
    that no tool listens to keys goes before any key after it. Qt's event loop handles, each round, the events
    posted to it (the bridge's answers and copies of keys among them) before the window system's: the next key is
    made to come in the round that takes the answers. The registry holds its answer about the listeners and about
    a, and once it is offered a, it makes the program block in Qt's own synchronous question about registered
    events (which it asks after the registry's signal that one registered); meanwhile it answers the program's two
    questions and signals again, so that the next round takes the answers first and then blocks once more, and
    while it is blocked there, b is pressed."""
    registry = case.registry
    registry.keystroke_listeners = lambda message: reply(message, LISTENERS, [LISTENER])
    program = case.start()
    answered(registry, program)
    registry.keystroke_listeners = lambda message: reply(message, LISTENERS, [])
    registry.hold("GetKeystrokeListeners", "NotifyListenersSync", "GetRegisteredEvents")
    registry.emit(CONTROLLER, LISTENER_SIGNALS, "KeystrokeListenerDeregistered", LISTENER_TYPE, LISTENER)
    wait_for("the program asking the registry again after its listener signal", lambda: registry.asked == 2, program)
    blocked = []

    def event_listener_registered():
        registry.emit("/org/a11y/atspi/registry", REGISTRY, "EventListenerRegistered", "ss", ":1.1", "object:")

    # At once, not at the next poll: Qt's bridge lets a go on its own 100 ms after offering it.
    def step(member):
        if member == "NotifyListenersSync" and not blocked and pressed(registry.offered) == ["a"]:
            event_listener_registered()
        elif member == "GetRegisteredEvents":
            blocked.append(member)
            if len(blocked) == 1:
                registry.answer_held("GetKeystrokeListeners")
                registry.answer_held("NotifyListenersSync")
                event_listener_registered()
                registry.answer_held("GetRegisteredEvents")
                registry.hold("GetRegisteredEvents")
    registry.when_received = step
    program.press("a")
    wait_for("the program blocked a second time in its question about registered events",
             lambda: len(blocked) == 2, program)
    program.press("b")
    # While the program is blocked nothing of it can be awaited: a moment for b to reach its queue of X events.
    serve(0.3)
    registry.answer_held("GetRegisteredEvents")
    program.expect_text("Grade, course 1", "ab", ": b must not overtake a, which Qt's bridge still held")


def keys_let_by_while_no_tool_follows_events(case):
    """A tool listens to keys but none follows events: Qt's bridge then holds no key (it holds keys only while
    some tool follows events), and the window passes each on itself. Once a tool follows events and the registry
    answers that none listens to keys, keys skip it: none of those is still counted held."""
    registry = case.registry
    registry.registered_events = []
    registry.keystroke_listeners = lambda message: reply(message, LISTENERS, [LISTENER])
    program = case.start()
    answered(registry, program)
    program.press("a")
    program.expect_text("Grade, course 1", "a", " while no tool follows events")
    registry.registered_events = [(":1.1", "object:state-changed:focused")]
    registry.keystroke_listeners = lambda message: reply(message, LISTENERS, [])
    registry.emit("/org/a11y/atspi/registry", REGISTRY, "EventListenerRegistered", "ss", ":1.1", "object:")
    registry.emit(CONTROLLER, LISTENER_SIGNALS, "KeystrokeListenerDeregistered", LISTENER_TYPE, LISTENER)
    wait_for("the program asking the registry again after its listener signal", lambda: registry.asked == 2, program)
    registry.ping()
    program.press("b")
    program.expect_text("Grade, course 1", "ab")
    if registry.offered:
        raise Failure(f"keys waited for the registry after it answered that no tool listens to keys: "
                      f"{pressed(registry.offered)}")


CASES = [
    ("keys skip the registry after another client's listener signal, the registry stalled", rogue_signal_then_stall),
    ("keys wait in their order after the registry's own listener signal, the registry stalled",
     registry_signal_then_stall),
    ("a registry started anew mid-typing asked again, its tool's key consumed, then skipped",
     registry_restarting_mid_typing),
    ("keys wait after a keystroke listener answer of a string", wrong_typed_answer("s", "")),
    ("keys wait after a keystroke listener answer of an empty array of another kind", wrong_typed_answer("a(ss)", [])),
    ("keys wait after a keystroke listener answer of the listeners in a variant",
     wrong_typed_answer("v", GLib.Variant(LISTENERS, []))),
    ("keys wait after an error answer of an unknown method", error_answer("org.freedesktop.DBus.Error.UnknownMethod")),
    ("keys wait after an error answer of access denied", error_answer("org.freedesktop.DBus.Error.AccessDenied")),
    ("a key that skips the registry never overtakes one still held for it", no_key_overtakes_a_held_one),
    ("keys skip the registry once a tool follows events, after keys the bridge did not hold",
     keys_let_by_while_no_tool_follows_events),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # Asking the session bus for the accessibility bus starts it, without a registry: that is this test.
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                Gio.DBusCallFlags.NONE, int(PATIENCE * 1000)).unpack()[0]
    failures = 0
    for name, check in CASES:
        case = Case(address, sys.argv[1])
        try:
            case.registry.own()
            if not case.registry.owns():
                raise Failure("another registry holds the registry's name")
            check(case)
            print(f"ok: {name}")
        except (Failure, GLib.Error) as failure:
            print(f"FAIL: {name}: {failure}")
            failures += 1
            case.tell_ends()
        finally:
            case.end()
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
