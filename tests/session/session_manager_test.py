#!/usr/bin/python3
"""The program and the desktop's session manager, played by fake_session_manager: with a live manager it registers
by whichever of the manager's addresses SESSION_MANAGER names, asks never to be restarted with a saved session,
and ends with status 0 when the session ends, its message box open or not, or goes on after a cancelled logout;
where the manager named has gone, or the name is empty, Qt is not sent to register, so it neither waits in
libICE's retry nor warns.

Usage: session_manager_test.py MANAGER PROGRAM, on a desktop of its own (tools/desktop-session).
"""
import os
import queue
import socket
import subprocess
import sys
import tempfile
import threading

PATIENCE = 20  # seconds for anything to happen; each step takes well under one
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
]


def run(manager_path, program_path, name, addresses, check, folder):
    manager = Manager(manager_path)
    errors_path = os.path.join(folder, "stderr")
    with open(errors_path, "w", encoding="utf-8") as errors:
        program = subprocess.Popen([program_path], stderr=errors,
                                   env=dict(os.environ, SESSION_MANAGER=addresses(manager.addresses)))
    try:
        check(manager, program)
        with open(errors_path, encoding="utf-8", errors="replace") as errors:
            said = errors.read()
        if "Session management" in said:
            raise Failure(f"the program warned: {said.strip()}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        manager.end()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, addresses, check in CASES:
            try:
                run(sys.argv[1], sys.argv[2], name, addresses, check, folder)
                print(f"ok: {name}")
            except (Failure, subprocess.TimeoutExpired) as failure:
                print(f"FAIL: {name}: {failure}")
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
