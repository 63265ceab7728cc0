#!/usr/bin/python3
"""Sends the calculator, as raw D-Bus messages on the accessibility bus, every call that Qt's AT-SPI adaptor
serves, on each kind of object the window has: with no arguments, too few, too many, wrong-typed and extreme ones.
Each call is answered within a second and the program keeps running; a call whose arguments are not the ones the
method takes is refused with InvalidArgs, a write of a property that is not writable with PropertyReadOnly, and
a range past the text answers as the text's own range does.

The methods and properties come from the program's own introspection (Qt's list for each object), which names
every interface the adaptor serves; they are sent to every object, whichever interfaces it has.

Usage: tst_atspi_calls.py PROGRAM, on a desktop of its own (tools/desktop-session): an X server and a session bus.
"""
import sys
import time
import xml.etree.ElementTree as ElementTree

from atspi_client import APPLICATION, Atspi, Failure, application, main_window, run_program, wait_for
from gi.repository import Gio, GLib

ATSPI = "org.a11y.atspi."
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod"
UNKNOWN_INTERFACE = "org.freedesktop.DBus.Error.UnknownInterface"
READ_ONLY = "org.freedesktop.DBus.Error.PropertyReadOnly"
UNKNOWN_PROPERTY = "org.freedesktop.DBus.Error.UnknownProperty"
PATIENCE_MS = 1000  # for each answer
INT_MAX, INT_MIN, UINT_MAX = 2**31 - 1, -2**31, 2**32 - 1
LONG_TEXT = "7" * 100_000
ELEMENT_TEXT = "7" * 1000

# The objects the calls go to, by role (or roles) and name as a reader finds them; the application is the tree's
# root.
OBJECTS = [
    ("the application", ("application",), "ostrevin-gpa-calculator"),
    ("the window", ("dialog",), 'Ostrevin "GPA" Calculation System'),
    ("a grade box", ("text",), "Grade, course 1"),
    ("a grade-point cell", ("text",), "Grade points, course 1"),
    ("the hidden GPA box", ("text",), "GPA"),
    ("a label", ("label",), "Enter Grade"),
    ("the frame", ("frame", "panel"), ""),  # a frame to Qt 6.4, a panel to 6.8
    ("the Exit button", ("push button",), "Exit"),
    ("the grading scale", ("graphic",), "Grading System of Ostrevin"),
]

# A value of each D-Bus type: the smallest, the largest, and one of another type.
EXTREMES = {
    "i": (INT_MIN, INT_MAX), "u": (0, UINT_MAX), "n": (-2**15, 2**15 - 1), "d": (float("-inf"), float("nan")),
    "b": (False, True), "s": ("", LONG_TEXT), "o": ("/", "/org/a11y/atspi/accessible/4294967295"), "v": (GLib.Variant("s", ""), GLib.Variant("ai", [INT_MAX] * 1000)),
}
WRONG = {"i": "s", "u": "s", "n": "s", "d": "s", "b": "s", "s": "i", "v": "i"}


def value(kind, which, inside=False):
    """The smallest (which 0) or the largest (1) value of a D-Bus type; a string inside an array or a dictionary
    is a shorter one, so that a message of several such arrays stays within D-Bus's 128 MiB."""
    if kind.startswith("("):
        return tuple(value(k, which, inside) for k in split(kind[1:-1]))
    if kind.startswith("a{"):
        # A dictionary holds as many entries as an array elements, each under a key of its own.
        key, item = split(kind[2:-1])
        keys = {"s": str, "o": lambda n: f"/{n}"}.get(key, int)
        return {keys(n): value(item, which, True) for n in range(1000 * which)}
    if kind.startswith("a"):
        return [value(kind[1:], which, True)] * 1000 * which
    if kind == "s" and inside and which:
        return ELEMENT_TEXT
    return EXTREMES[kind][which]


def split(signature):
    """The complete types of a D-Bus signature."""
    types, depth, start = [], 0, 0
    for index, char in enumerate(signature):
        depth += char in "({"
        depth -= char in ")}"
        if depth == 0 and char != "a":
            types.append(signature[start:index + 1])
            start = index + 1
    return types


def body(signature, values):
    return GLib.Variant(f"({signature})", tuple(values)) if signature else None


def argument_cases(signature):
    """(what, signature, values, well formed) for a method that takes signature."""
    kinds = split(signature)
    cases = [("no arguments", "", [], not kinds)]
    if kinds:
        cases.append(("too few", "".join(kinds[:-1]), [value(k, 1) for k in kinds[:-1]], False))
        for index, kind in enumerate(kinds):
            wrong = WRONG.get(kind, "i")
            sent = kinds[:index] + [wrong] + kinds[index + 1:]
            cases.append((f"a {wrong} first" if index == 0 else f"a {wrong} as argument {index + 1}", "".join(sent),
                          [value(k, 1) for k in sent], False))
        cases.append(("the smallest", signature, [value(k, 0) for k in kinds], True))
        cases.append(("the largest", signature, [value(k, 1) for k in kinds], True))
    cases.append(("one too many", signature + "i", [value(k, 1) for k in kinds] + [INT_MAX], False))
    if signature.startswith("ii"):
        cases.append(("a range from 0 to the largest", signature, [0, INT_MAX] + [value(k, 0) for k in kinds[2:]],
                      True))
        cases.append(("a reversed range", signature, [INT_MAX, INT_MIN] + [value(k, 0) for k in kinds[2:]], True))
    return cases


def property_cases(interface, name, kind, writable):
    """(what, member, signature, values, well formed, writes) of Properties calls on one property; writes, for a
    well-formed Set, whether the property is writable, else None."""
    cases = [("Get", "Get", "ss", [interface, name], True, None),
             ("Get with too few", "Get", "s", [interface], False, None),
             ("Get wrong-typed", "Get", "si", [interface, INT_MAX], False, None),
             ("Set with a value of its type", "Set", "ssv", [interface, name, GLib.Variant(kind, value(kind, 1))],
              True, writable),
             ("Set with a value of another type", "Set", "ssv", [interface, name, GLib.Variant("s", LONG_TEXT)],
              True, writable),
             ("Set without a value", "Set", "ss", [interface, name], False, None)]
    return cases


class Bus:
    """The accessibility bus as a tool sees it, and the program's name there."""

    def __init__(self, program):
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                     GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000).unpack()[0]
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.program = program
        self.name = next(name for name in self.dbus("ListNames")[0] if name.startswith(":") and
                         self.pid_of(name) == program.pid)

    def dbus(self, method, *arguments):
        return self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         method, body("s" * len(arguments), arguments), None,
                                         Gio.DBusCallFlags.NONE, 5000).unpack()

    def pid_of(self, name):
        try:
            return self.dbus("GetConnectionUnixProcessID", name)[0]
        except GLib.Error:
            return None

    def call(self, path, interface, member, signature, values):
        """(answer, seconds): the reply's values, or the error's D-Bus name and text; None without an answer."""
        began = time.monotonic()
        try:
            reply = self.connection.call_sync(self.name, path, interface, member, body(signature, values), None,
                                              Gio.DBusCallFlags.NO_AUTO_START, PATIENCE_MS)
            answer = ("reply", reply.unpack() if reply else ())
        except GLib.Error as error:
            timed_out = error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT)
            answer = None if timed_out else ("error", Gio.DBusError.get_remote_error(error) or error.message,
                                              error.message)
        return answer, time.monotonic() - began

    def get(self, path, interface, name):
        answer, _ = self.call(path, PROPERTIES, "Get", "ss", [ATSPI + interface, name])
        return answer[1][0] if answer and answer[0] == "reply" else None


def objects(bus):
    """The paths of OBJECTS, found by walking the tree from the application."""
    found, queue = {}, [ROOT]
    while queue:
        path = queue.pop(0)
        answer, _ = bus.call(path, ATSPI + "Accessible", "GetChildren", "", [])
        queue += [child for _, child in answer[1][0]]
        role, _ = bus.call(path, ATSPI + "Accessible", "GetRoleName", "", [])
        found.setdefault((role[1][0], bus.get(path, "Accessible", "Name")), path)
    paths = {what: next((path for (r, n), path in found.items() if r in roles and n == name), None)
             for what, roles, name in OBJECTS}
    missing = [what for what, path in paths.items() if path is None]
    if missing:
        raise Failure(f"not found: {missing} among {sorted(found)}")
    return paths


# What Qt's adaptor serves beyond what the objects here list: the interfaces that none of them has, and a method it
# serves without listing it; in AT-SPI's own signatures. Where this Qt has no such interface, each call is refused.
UNLISTED = {
    ATSPI + "Accessible": ({"GetInterfaces": ""}, {}),
    ATSPI + "Value": ({"SetCurrentValue": "d"}, {"MinimumValue": ("d", False), "MaximumValue": ("d", False),
                                                  "MinimumIncrement": ("d", False), "CurrentValue": ("d", True)}),
    ATSPI + "Selection": ({"GetSelectedChild": "i", "SelectChild": "i", "DeselectSelectedChild": "i",
                           "IsChildSelected": "i", "SelectAll": "", "ClearSelection": "", "DeselectChild": "i"},
                          {"NSelectedChildren": ("i", False)}),
    ATSPI + "Table": ({"GetAccessibleAt": "ii", "GetIndexAt": "ii", "GetRowAtIndex": "i", "GetColumnAtIndex": "i",
                       "GetRowDescription": "i", "GetColumnDescription": "i", "GetRowExtentAt": "ii",
                       "GetColumnExtentAt": "ii", "GetRowHeader": "i", "GetColumnHeader": "i", "GetSelectedRows": "",
                       "GetSelectedColumns": "", "IsRowSelected": "i", "IsColumnSelected": "i", "IsSelected": "ii",
                       "AddRowSelection": "i", "AddColumnSelection": "i", "RemoveRowSelection": "i",
                       "RemoveColumnSelection": "i", "GetRowColumnExtentsAtIndex": "i"},
                      {"NRows": ("i", False), "NColumns": ("i", False), "Caption": ("(so)", False),
                       "Summary": ("(so)", False), "NSelectedRows": ("i", False), "NSelectedColumns": ("i", False)}),
    ATSPI + "TableCell": ({"GetRowColumnSpan": "", "GetColumnHeaderCells": "", "GetRowHeaderCells": ""},
                          {"ColumnSpan": ("i", False), "Position": ("(ii)", False), "RowSpan": ("i", False),
                           "Table": ("(so)", False)}),
}


def served(bus, paths):
    """{interface: ({method: signature}, {property: (type, writable)})} from the objects' introspection."""
    interfaces = {}
    for path in paths.values():
        answer, _ = bus.call(path, "org.freedesktop.DBus.Introspectable", "Introspect", "", [])
        for node in ElementTree.fromstring(answer[1][0]).iter("interface"):
            name = node.get("name")
            if not name.startswith(ATSPI):
                continue
            methods, properties = interfaces.setdefault(name, ({}, {}))
            for method in node.iter("method"):
                methods[method.get("name")] = "".join(arg.get("type") for arg in method.iter("arg")
                                                      if arg.get("direction", "in") == "in")
            for prop in node.iter("property"):
                properties[prop.get("name")] = (prop.get("type"), prop.get("access") == "readwrite")
    for name, (methods, properties) in UNLISTED.items():
        interfaces.setdefault(name, ({}, {}))[0].update(methods)
        interfaces[name][1].update(properties)
    return interfaces


def calls(interfaces):
    """Every call of the table: (what, interface, member, signature, values, well formed, writes)."""
    table = []
    for interface, (methods, properties) in sorted(interfaces.items()):
        for method, signature in sorted(methods.items()):
            for what, sent, values, well_formed in argument_cases(signature):
                table.append((f"{method}({signature}) with {what}", interface, method, sent, values, well_formed,
                              None))
        for name, (kind, writable) in sorted(properties.items()):
            for what, member, sent, values, well_formed, writes in property_cases(interface, name, kind, writable):
                table.append((f"property {name}: {what}", PROPERTIES, member, sent, values, well_formed, writes))
            # Qt's adaptor reads a property as the method of its name after "Get", too.
            for what, sent, values, well_formed in argument_cases(""):
                table.append((f"Get{name}() with {what}", interface, f"Get{name}", sent, values, well_formed, None))
        table.append(("GetAll", PROPERTIES, "GetAll", "s", [interface], True, None))
        table.append(("Get of a property no one has", PROPERTIES, "Get", "ss", [interface, "Nothing"], True, None))
    table.append(("GetAll of no interface", PROPERTIES, "GetAll", "s", ["org.a11y.atspi.Nothing"], True, None))
    table.append(("GetAll without arguments", PROPERTIES, "GetAll", "", [], False, None))
    return table


def send(bus, what, path, interface, member, signature, values):
    answer, seconds = bus.call(path, interface, member, signature, values)
    if bus.program.poll() is not None:
        raise Failure(f"{what}: the program ended with status {bus.program.returncode}")
    if answer is None:
        raise Failure(f"{what}: no answer within {PATIENCE_MS} ms")
    return answer, seconds


def check_filter_in_front(bus, paths):
    """The program's checks stand in front of Qt's adaptor only where Qt's bus connection has the name and its
    adaptor the path that the program looks for. Qt answers a GetText with one argument too many as any other,
    the checks refuse it."""
    answer, _ = send(bus, "GetText(0, 1, 2)", paths["a grade box"], ATSPI + "Text", "GetText", "iii", [0, 1, 2])
    if answer[:2] != ("error", INVALID_ARGS):
        raise Failure(f"GetText(0, 1, 2) answered {answer}, not {INVALID_ARGS}: the program's checks are not in "
                      "front of Qt's adaptor. Has Qt renamed its accessibility bus connection (\"a11y\") or moved "
                      "its adaptor (\"/org/a11y/atspi/accessible\")?")
    print(f"  the checks stand in front of Qt's adaptor: {answer[2]!r}")


def check_ranges(bus, paths):
    """A range past the text answers as the text's own range, at once."""
    failures = []
    send(bus, "new contents", paths["a grade box"], ATSPI + "EditableText", "SetTextContents", "s", ["B+"])
    for what in ["a grade box", "a grade-point cell", "the hidden GPA box"]:
        path = paths[what]
        count = bus.get(path, "Text", "CharacterCount")
        if count is None:
            continue
        for method, whole, past in [("GetRangeExtents", [0, count, 0], [0, INT_MAX, 0]),
                                    ("GetRangeExtents", [0, count, 1], [INT_MIN, INT_MAX, 1]),
                                    ("GetRangeExtents", [0, count, 0], [0, -1, 0]),
                                    ("GetText", [0, count], [INT_MIN, INT_MAX]),
                                    ("GetText", [0, count], [0, -1])]:
            signature = "iiu" if method == "GetRangeExtents" else "ii"
            wanted, _ = send(bus, f"{what}: {method}{tuple(whole)}", path, ATSPI + "Text", method, signature, whole)
            answer, seconds = send(bus, f"{what}: {method}{tuple(past)}", path, ATSPI + "Text", method, signature,
                                   past)
            print(f"  {what}: {method}{tuple(past)} answered {answer[1]} in {seconds * 1000:.1f} ms")
            if answer != wanted:
                failures.append(f"{what}: {method}{tuple(past)} answered {answer}, {method}{tuple(whole)} {wanted}")
    return failures


def check_table(bus, paths, table):
    """Every call on every object, the well-formed ones first: a call is malformed for a method the program serves
    if its well-formed calls were answered on some object with anything but an unknown method or interface. A
    write of a property that is not writable is refused as read-only on every object (as unknown where this Qt
    serves no such interface), and one of a writable property never."""
    failures, slowest, served_somewhere = [], (0.0, ""), {(PROPERTIES, "Get"), (PROPERTIES, "Set")}
    for well_formed_pass in [True, False]:
        for object_name, path in paths.items():
            for what, interface, member, signature, values, well_formed, writes in table:
                if well_formed != well_formed_pass:
                    continue
                case = f"{object_name}: {interface.removeprefix(ATSPI)} {what}"
                answer, seconds = send(bus, case, path, interface, member, signature, values)
                slowest = max(slowest, (seconds, case))
                key = (interface, member)
                if well_formed and answer[:2] not in [("error", UNKNOWN_METHOD), ("error", UNKNOWN_INTERFACE)]:
                    served_somewhere.add(key)
                if well_formed and answer[:2] == ("error", INVALID_ARGS):
                    failures.append(f"{case}: answered {answer}, refused as malformed")
                elif writes and answer[:2] == ("error", READ_ONLY):
                    failures.append(f"{case}: answered {answer}, refused as read-only")
                elif writes is False and answer[:2] not in [("error", READ_ONLY), ("error", UNKNOWN_PROPERTY)]:
                    failures.append(f"{case}: answered {answer}, expected {READ_ONLY}")
                elif not well_formed and answer[0] != "error":
                    failures.append(f"{case}: answered {answer}, expected an error")
                elif not well_formed and key in served_somewhere and answer[1] != INVALID_ARGS:
                    failures.append(f"{case}: answered {answer}, expected {INVALID_ARGS}")
    print(f"  {len(table) * len(paths)} calls answered, the slowest in {slowest[0] * 1000:.1f} ms: {slowest[1]}")
    return failures


def check_bounded_ranges(bus, paths):
    answer, seconds = send(bus, "GetBoundedRanges", paths["a grade box"], ATSPI + "Text", "GetBoundedRanges",
                           "iiiiuuu", [0, 0, 1000, 1000, 0, 0, 0])
    print(f"  GetBoundedRanges answered {answer} in {seconds * 1000:.1f} ms")
    return [] if answer == ("reply", ([],)) else [f"GetBoundedRanges answered {answer}, expected no ranges"]


def check_paths(bus):
    """Calls on paths that name no object are answered too."""
    for path in ["/org/a11y/atspi/accessible", "/org/a11y/atspi/accessible/1", ROOT + "/1",
                 "/org/a11y/atspi/accessible/4294967295", "/org/a11y/atspi/cache",
                 "/org/a11y/atspi/registry/deviceeventcontroller"]:
        for interface, member, signature, values in [(ATSPI + "Accessible", "GetChildren", "", []),
                                                     (ATSPI + "Text", "GetText", "ii", [0, INT_MAX]),
                                                     (PROPERTIES, "GetAll", "s", [ATSPI + "Accessible"]),
                                                     (ATSPI + "Cache", "GetItems", "", [])]:
            send(bus, f"{path}: {member}", path, interface, member, signature, values)
    print("  calls on paths of no object answered")
    return []


def check(program):
    app = application(program)
    main_window(app, program)
    bus = Bus(program)
    paths = objects(bus)
    interfaces = served(bus, paths)
    table = calls(interfaces)
    print(f"{len(interfaces)} interfaces, {len(table)} calls on each of {len(paths)} objects")
    failures = []
    for title, part in [("the checks in front of Qt's adaptor", lambda: check_filter_in_front(bus, paths)),
                        ("ranges past the text", lambda: check_ranges(bus, paths)),
                        ("every call on every object", lambda: check_table(bus, paths, table)),
                        ("bounded ranges", lambda: check_bounded_ranges(bus, paths)),
                        ("paths of no object", lambda: check_paths(bus))]:
        print(f"{title}:")
        failures += part() or []
    # The program still reads its window to a reader.
    Atspi.Accessible.clear_cache(app)
    wait_for("the window after the calls", lambda: main_window(app, program), program)
    if failures:
        raise Failure("\n".join(failures))


if __name__ == "__main__":
    sys.exit(run_program(check, f"{APPLICATION} answers every call of its accessibility bus within a second", __doc__))
