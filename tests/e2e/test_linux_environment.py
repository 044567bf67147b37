"""The real Linux program where its environment lacks something that a
desktop session gives it: a session bus, a run-time folder, a display, fonts.

Without a session bus it starts none (D-Bus would start one through the X
server, which outlives the program) and writes nothing; without a run-time
folder it says nothing of it and leaves nothing behind, closed or ended by a
signal; without a display it
says so in one line and ends with status 1; without a font that has the
window's letters it still opens, and says on standard error why they are
boxes.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import CLOSE_LIMIT, DesktopTestCase, processes_with, wait_until  # noqa: E402
from test_linux_command_line import file_writes, session, toolkit_caches  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
NAME = os.path.basename(PROGRAM)


def executed(log):
    """The programs that an strace -f log saw started successfully."""
    started = re.compile(r'^\d+\s+execve\("((?:[^"\\]|\\.)*)".*\)\s+=\s+0$')
    with open(log, errors="replace") as lines:
        return [match.group(1) for match in map(started.match, lines) if match]


def end_what_outlived(variable):
    """Ends what a run left with `variable` in its environment."""
    for pid, _ in processes_with(variable):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def traced_run_folders(test, prefix):
    """A folder of the test's own for a traced run: a home and a temporary
    folder for the program, the strace log's path, and the environment that
    names them; whatever the run leaves with that home is ended after the
    test."""
    work = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, work, ignore_errors=True)
    home = os.path.join(work, "home")
    temporary = os.path.join(work, "tmp")
    os.makedirs(home)
    os.makedirs(temporary)
    env = {"HOME": home, "TMPDIR": temporary, "XDG_CACHE_HOME": "", "XDG_CONFIG_HOME": "",
           "XDG_DATA_HOME": "",
           # LeakSanitizer cannot work under ptrace (see the command-line suite).
           "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                  "detect_leaks=0"]))}
    test.addCleanup(end_what_outlived, f"HOME={home}")
    return work, home, temporary, os.path.join(work, "strace.log"), env


def writes_outside(log, allowed):
    """The files that the traced run wrote outside the `allowed` folders."""
    return sorted({path for path in file_writes(log) if not any(
        path == root or path.startswith(root.rstrip("/") + "/") for root in allowed)})


class WithoutASessionBus(DesktopTestCase):
    session_bus = False

    def test_a_run_starts_no_bus_and_writes_nothing(self):
        # Whatever the run starts carries its home folder in its environment,
        # and is ended by this test, should it outlive the run.
        _, home, _, log, env = traced_run_folders(self, "memory-types-no-bus-")
        syscalls = ("execve,%file,write,pwrite64,writev,pwritev,pwritev2,ftruncate,fallocate,"
                    "copy_file_range")
        self.assertNotIn("DBUS_SESSION_BUS_ADDRESS", self.desktop.env)
        process = self.desktop.start(["strace", "-f", "-qq", "-y", "-s", "256", "-o", log, "-e",
                                      f"trace={syscalls}", PROGRAM], env=env)
        try:
            wid = self.desktop.wait_window(name=facts.TITLE_END, timeout=30)
            wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                       what="the window at its size")
            traced = [pid for pid in self.desktop.running(PROGRAM) if session(pid) == process.pid]
            self.assertEqual(len(traced), 1, "the program under strace")
            self.desktop.wait_idle(traced[0])
            self.desktop.close_window(wid)
            wait_until(lambda: traced[0] not in self.desktop.running(PROGRAM), timeout=CLOSE_LIMIT,
                       what="the program ended")
            # strace, which carries the home folder too, ends with the last
            # process it traces: after the program, unless it left some.
            self.assertEqual([each for each in processes_with(f"HOME={home}")
                              if each[0] != process.pid], [], "processes left by the run")
            self.assertEqual(process.wait(timeout=CLOSE_LIMIT), 0)
        finally:
            self.desktop.stop(process)

        self.assertEqual([os.path.basename(path) for path in executed(log)], [NAME],
                         "programs the run started")
        runtime = self.desktop.env["XDG_RUNTIME_DIR"]
        allowed = [root for root, _ in toolkit_caches(home)] + [runtime]
        self.assertEqual(writes_outside(log, allowed), [], "files created or written by the run")


class WithoutARuntimeFolder(DesktopTestCase):
    """No XDG_RUNTIME_DIR, as under cron or a plain ssh -X."""
    session_bus = False

    def run_traced(self, end):
        """Runs the program under strace with no XDG_RUNTIME_DIR, ends it with
        end(process, wid, pid), and returns its standard error, the files it
        wrote outside its home's toolkit caches, and what its temporary
        folder holds afterwards."""
        work, home, temporary, log, env = traced_run_folders(self, "memory-types-no-runtime-")
        stderr_path = os.path.join(work, "stderr.txt")
        with open(stderr_path, "w") as stderr:
            process = self.desktop.start(
                ["env", "-u", "XDG_RUNTIME_DIR", "strace", "-f", "-qq", "-y", "-s", "256", "-o",
                 log, "-e", "trace=%file,write,pwrite64,writev", PROGRAM], env=env, stderr=stderr)
        try:
            wid = self.desktop.wait_window(name=facts.TITLE_END, timeout=30)
            traced = [pid for pid in self.desktop.running(PROGRAM) if session(pid) == process.pid]
            self.assertEqual(len(traced), 1, "the program under strace")
            self.desktop.wait_idle(traced[0])
            end(process, wid, traced[0])
            wait_until(lambda: traced[0] not in self.desktop.running(PROGRAM), timeout=CLOSE_LIMIT,
                       what="the program ended")
            process.wait(timeout=CLOSE_LIMIT)
        finally:
            self.desktop.stop(process)
        with open(stderr_path, errors="replace") as said:
            text = said.read()
        allowed = [root for root, _ in toolkit_caches(home)] + [temporary]
        return text, writes_outside(log, allowed), sorted(os.listdir(temporary))

    def check_nothing_left(self, end):
        said, outside, left = self.run_traced(end)
        self.assertNotIn("XDG_RUNTIME_DIR", said, "standard error")
        self.assertEqual(outside, [], "files created or written outside the temporary folder")
        self.assertEqual(left, [], "left in the temporary folder")

    def test_closed_it_says_nothing_of_it_and_leaves_nothing(self):
        self.check_nothing_left(lambda process, wid, pid: self.desktop.close_window(wid))

    def test_ended_by_a_signal_it_leaves_nothing(self):
        self.check_nothing_left(lambda process, wid, pid: os.kill(pid, signal.SIGTERM))


def unserved_display():
    """A display number that no X server on this machine serves."""
    for number in range(4000, 5000):
        if not any(os.path.exists(path) for path in (f"/tmp/.X11-unix/X{number}",
                                                     f"/tmp/.X{number}-lock")):
            return f":{number}"
    raise unittest.SkipTest("every display number from 4000 to 4999 is taken")


class WithoutADisplay(unittest.TestCase):
    def test_one_line_says_so_and_the_status_is_1(self):
        runtime = tempfile.mkdtemp(prefix="memory-types-no-display-")
        self.addCleanup(os.rmdir, runtime)
        os.chmod(runtime, 0o700)
        base = {key: value for key, value in os.environ.items()
                if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        base["XDG_RUNTIME_DIR"] = runtime
        cases = {
            "none set": ({}, r"neither DISPLAY nor WAYLAND_DISPLAY is set"),
            "an X display no server answers": ({"DISPLAY": unserved_display()}, r"\(DISPLAY=:\d+\)"),
            "a Wayland display no compositor answers": (
                {"WAYLAND_DISPLAY": "memory-types-no-compositor"},
                r"\(WAYLAND_DISPLAY=memory-types-no-compositor\)"),
        }
        for name, (variables, says) in cases.items():
            with self.subTest(name):
                result = subprocess.run([PROGRAM], env={**base, **variables}, capture_output=True,
                                        text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertRegex(lines[0], rf"^{re.escape(NAME)}: .*display.*{says}$")


class WithoutFonts(DesktopTestCase):
    NO_FONT = ('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
               "<fontconfig></fontconfig>\n")
    SAYS = rf"^{re.escape(NAME)}: no installed font shows \d+ of the window's characters .*boxes"

    def run_with(self, env):
        """Starts the program with `env`, closes its window once it is shown
        and returns what it wrote to standard error."""
        with tempfile.TemporaryFile("w+") as errors:
            process = self.desktop.start([PROGRAM], env=env, stderr=errors)
            try:
                wid = self.desktop.wait_window(pid=process.pid)
                wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE,
                           timeout=30, what="the window at its size")
                self.assert_closes(process, wid)
            finally:
                self.desktop.stop(process)
            errors.seek(0)
            return errors.read()

    def test_a_line_says_why_the_letters_are_boxes(self):
        with tempfile.NamedTemporaryFile("w", suffix=".conf") as config:
            config.write(self.NO_FONT)
            config.flush()
            written = self.run_with({"FONTCONFIG_FILE": config.name})
        said = [line for line in written.splitlines() if re.match(self.SAYS, line)]
        self.assertEqual(len(said), 1, written)

    def test_nothing_said_with_the_systems_fonts(self):
        written = self.run_with({})
        self.assertNotRegex(written, re.compile(self.SAYS, re.M))


if __name__ == "__main__":
    verdict.main()
