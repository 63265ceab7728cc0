#!/usr/bin/python3
"""The program and the desktop's session manager, played by fake_session_manager: with a live manager it registers
by whichever of the manager's addresses SESSION_MANAGER names, asks never to be restarted with a saved session,
and ends with status 0 when the session ends, its message box open or not, or goes on after a cancelled logout;
where the manager named has gone, or the name is empty, Qt is not sent to register, so it neither waits in
libICE's retry nor warns. A manager is taken only where it is one: not another user's socket at a gone manager's
name, silent or talking nonsense, nor a socket file that a killed manager left, nor a list of no address; thousands
of names among thousands of sockets are looked up at once. A manager that drops the connection, sends garbage or
floods the program with requests it never reads the answers to ends the registration, not the program, nor its
window's answers for more than a moment.

Usage: session_manager_test.py MANAGER PROGRAM, on a desktop of its own (tools/desktop-session).
"""
import os
import queue
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time

PATIENCE = 20  # seconds for anything to happen; each step takes well under one
PROMPT = 5  # seconds to the window where the lookup is at stake; looking up name by name took 19 s
NOBODY = 65534

# Sockets held by a process of their own, until its input closes: "listen NAME..." listens at the abstract names,
# answering each connection with the bytes given (none: silent), "left PATH" binds a socket file and closes it, as a
# killed manager leaves it, "many COUNT" listens at that many sockets the kernel names.
HOLDER = r"""
import os, socket, sys, threading
answer = bytes.fromhex(sys.argv[1])
held = []
def serve(listener):
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        if answer:
            connection.sendall(answer)
for kind, name in zip(sys.argv[2::2], sys.argv[3::2]):
    if kind == "listen":
        listener = socket.socket(socket.AF_UNIX)
        listener.bind("\0" + name)
        listener.listen()
        threading.Thread(target=serve, args=(listener,), daemon=True).start()
    elif kind == "left":
        left = socket.socket(socket.AF_UNIX)
        left.bind(name)
        left.close()
    elif kind == "many":
        for n in range(int(name)):
            many = socket.socket(socket.AF_UNIX)
            many.bind(f"\0/run/user/{os.getpid()}/a-listening-socket-of-some-service-or-other-{n}")
            many.listen()
            held.append(many)
print("ready", flush=True)
sys.stdin.read()
"""
RESTART_NEVER = 3  # SmRestartNever
GONE = "local/{host}:@/tmp/.ICE-unix/{port},unix/{host}:/tmp/.ICE-unix/{port}"


class Failure(Exception):
    pass


class Manager:
    """The fake session manager and the lines it says."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.addresses = self.expect("listening").split(" ", 1)[1]

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def expect(self, start):
        try:
            line = self.lines.get(timeout=PATIENCE)
        except queue.Empty:
            raise Failure(f"the session manager heard no {start!r} within {PATIENCE} s") from None
        if line is None or not line.startswith(start):
            raise Failure(f"the session manager heard {line!r}, not {start!r}")
        return line

    def tell(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def end(self):
        if self.process.poll() is None:
            self.tell("end")
            self.process.wait(PATIENCE)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=PATIENCE).stdout.split()


def windows(program):
    return xdotool("search", "--onlyvisible", "--pid", str(program.pid))


def wait_until(what, probe, program):
    for _ in range(PATIENCE * 20):
        if found := probe():
            return found
        if program.poll() is not None:
            raise Failure(f"{what}: the program ended first, with status {program.returncode}")
        threading.Event().wait(0.05)
    raise Failure(f"{what}: not within {PATIENCE} s")


def window_with_keyboard(program):
    window = wait_until("the window", lambda: windows(program), program)[0]
    wait_until("the window taking the keyboard", lambda: xdotool("getwindowfocus") == [window], program)
    return window


def open_message(program):
    """OK on the empty sheet: the message "Enter Grade and Hours" waits to be closed."""
    window_with_keyboard(program)
    xdotool("key", "Return")
    wait_until("the message box", lambda: len(windows(program)) == 2, program)


def ended(program, status=0):
    try:
        got = program.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program still runs {PATIENCE} s later") from None
    if got != status:
        raise Failure(f"the program ended with status {got}, expected {status}")


def logout(manager, program, before=None):
    manager.expect("registered")
    if before:
        before(program)
    manager.tell("logout")
    saved = manager.expect("saved").split()
    if saved[1:] != ["1", str(RESTART_NEVER)]:
        raise Failure(f"SaveYourselfDone with success {saved[1]} and restart hint {saved[2]}; expected success 1 "
                      f"and never to be restarted ({RESTART_NEVER})")
    ended(program)


def cancelled_logout(manager, program):
    manager.expect("registered")
    manager.tell("cancel")
    manager.expect("saved")
    window_with_keyboard(program)
    xdotool("key", "Escape")
    ended(program)


def unregistered(manager, program):
    """Not registered: it runs, takes the keyboard, and Esc ends it."""
    window_with_keyboard(program)
    xdotool("key", "Escape")
    ended(program)


class Holder:
    """HOLDER's sockets, held for one case, as the user given; many sockets in processes of at most 9,000 each, within
    the usual limit of open files."""

    def __init__(self, *held, answer=b"", user=None, many=0):
        parts = [held] + [("many", str(min(9000, many - n))) for n in range(0, many, 9000)]
        self.processes = [subprocess.Popen([sys.executable, "-c", HOLDER, answer.hex(), *part], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, text=True, user=user) for part in parts]
        for process in self.processes:
            if process.stdout.readline().strip() != "ready":
                self.end()
                raise Failure(f"the sockets {held} and {many} more could not be held")

    def end(self):
        for process in self.processes:
            process.stdin.close()
            process.wait(PATIENCE)
        if leftover := getattr(self, "leftover", None):
            os.unlink(leftover)


def as_nobody():
    if os.geteuid() != 0:
        raise Skip("only root can hold a socket as another user")
    return NOBODY


class Skip(Exception):
    pass


def closed_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def own(addresses):
    return addresses


def entry(transport):
    return lambda addresses: next(a for a in addresses.split(",") if a.startswith(transport + "/"))


def gone(addresses, tcp=False):
    host = socket.gethostname()
    port = closed_port()
    listed = GONE.format(host=host, port=port)
    if tcp:
        listed += f",inet6/{host}:{port},inet/{host}:{port}"
    return listed


def squatted(answer):
    """Another user's listener at the abstract name of a manager that has gone, silent or answering garbage."""
    def addresses(_):
        listed = gone(None)
        name = listed.split(",")[0].split(":", 1)[1][1:]
        return Holder("listen", name, answer=answer, user=as_nobody()), listed
    return addresses


def own_silent(answer):
    """A listener of the user's own named as the manager, which accepts and then says nothing, or garbage."""
    def addresses(_):
        name = f"/tmp/.ICE-unix/silent-{os.getpid()}"
        return Holder("listen", name, answer=answer), f"local/{socket.gethostname()}:@{name}"
    return addresses


def left_behind(_):
    """The socket file of a manager killed with SIGKILL, which nothing listens at any more."""
    path = os.path.join(tempfile.gettempdir(), f"left-manager-{os.getpid()}")
    holder = Holder("left", path)
    holder.leftover = path
    return holder, f"local/{socket.gethostname()}:{path}"


def among_many(_):
    """8,000 names of gone managers, 120 KB, with 20,000 listening sockets on the machine."""
    listed = ",".join(f"local/:@{n}" for n in range(100_000, 108_000))
    return Holder(many=20_000), listed


def unregistered_promptly(manager, program):
    window_with_keyboard(program)
    if (took := time.monotonic() - program.started) > PROMPT:
        raise Failure(f"the window after {took:.1f} s, more than {PROMPT} s")
    xdotool("key", "Escape")
    ended(program)


def blocked_in(program, call):
    """Whether the program's main thread waits in the system call given (0 read, 1 write)."""
    try:
        with open(f"/proc/{program.pid}/syscall", encoding="ascii") as state:
            return state.read().split(" ", 1)[0] == str(call)
    except OSError:
        return False


def answers_after(command, blocks_in=None):
    """A live manager that registers the program and then misbehaves: the program goes on, and Esc still ends it.
    Where the misbehaviour makes libICE wait in a read or a write, Esc comes once it has been seen waiting (or after
    PROMPT seconds), so that it is not taken before the wait."""
    def check(manager, program):
        manager.expect("registered")
        window_with_keyboard(program)
        manager.tell(command)
        deadline = time.monotonic() + PROMPT
        while blocks_in is not None and not blocked_in(program, blocks_in) and time.monotonic() < deadline:
            time.sleep(0.005)
        xdotool("key", "Escape")
        ended(program)
    return check


CASES = [
    # name, SESSION_MANAGER from the live manager's addresses, what the test does
    ("a live manager named as it names itself", own, logout),
    ("a live manager by its abstract socket only", entry("local"), logout),
    ("a live manager by its socket path only", entry("unix"), logout),
    ("a live manager after the addresses of one that has gone", lambda a: gone(a) + "," + a, logout),
    ("the session ends while the message box is open", own, lambda m, p: logout(m, p, before=open_message)),
    ("a logout cancelled", own, cancelled_logout),
    ("a manager that has gone", gone, unregistered),
    ("a manager that has gone, with tcp addresses as xsm lists them", lambda a: gone(a, tcp=True), unregistered),
    ("an empty SESSION_MANAGER", lambda a: "", unregistered),
    ("a SESSION_MANAGER of 100,000 commas", lambda a: "," * 100_000, unregistered),
    ("another user's silent socket at the name of a manager that has gone", squatted(b""), unregistered),
    ("another user's socket at that name that answers 4 KB of 0xff", squatted(b"\xff" * 4096), unregistered),
    ("the socket file of a manager killed with SIGKILL", left_behind, unregistered),
    ("a socket of the user's own named as the manager that never answers", own_silent(b""), unregistered_promptly),
    ("a socket of the user's own named as the manager that answers 4 KB of 0xff", own_silent(b"\xff" * 4096),
     unregistered_promptly),
    ("8,000 gone managers' names among 20,000 listening sockets", among_many, unregistered_promptly),
    ("a live manager that drops the connection after the registration", own, answers_after("drop")),
    ("a live manager that sends 64 KB of garbage", own, answers_after("garbage", blocks_in=0)),
    ("a live manager that sends 5,000 SaveYourself messages and reads no answer", own, answers_after("flood", blocks_in=1)),
]


def run(manager_path, program_path, name, addresses, check, folder):
    manager = Manager(manager_path)
    holder = None
    program = None
    try:
        listed = addresses(manager.addresses)
        if isinstance(listed, tuple):
            holder, listed = listed
        errors_path = os.path.join(folder, "stderr")
        with open(errors_path, "w", encoding="utf-8") as errors:
            started = time.monotonic()
            program = subprocess.Popen([program_path], stderr=errors, env=dict(os.environ, SESSION_MANAGER=listed))
            program.started = started
        check(manager, program)
        with open(errors_path, encoding="utf-8", errors="replace") as errors:
            said = errors.read()
        # libICE's and libSM's own words, one a line for each address it could not parse.
        if "Session management" in said or "ICE" in said or "XSMP" in said:
            lines = said.strip().splitlines()
            raise Failure(f"the program warned in {len(lines)} lines: {lines[0][:200]}")
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        if holder:
            holder.end()
        manager.end()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    failures = 0
    skipped = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, addresses, check in CASES:
            try:
                run(sys.argv[1], sys.argv[2], name, addresses, check, folder)
                print(f"ok: {name}")
            except Skip as reason:
                print(f"skip: {name}: {reason}")
                skipped += 1
            except (Failure, subprocess.TimeoutExpired) as failure:
                print(f"FAIL: {name}: {failure}")
                failures += 1
    print(f"{len(CASES) - failures - skipped} of {len(CASES)} cases passed, {skipped} skipped")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
