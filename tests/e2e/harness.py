"""Drives the real program on a display of its own.

A Desktop is an Xvfb server at 96 dpi with a D-Bus session (unless asked
for none) and a window manager (openbox). Everything it starts it also ends,
on failure too.
Run with Debian's /usr/bin/python3, which has PIL, pyatspi and psutil.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import psutil
from PIL import Image


class HarnessError(RuntimeError):
    pass


# How long a closed window's program may take to end.
CLOSE_LIMIT = 30.0


# The limits are generous: they are for a machine loaded with builds and other
# suites, and only a real fault reaches them. A passing run never waits them out.
def wait_until(predicate, timeout=30.0, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out waiting for {what}")
        time.sleep(interval)


def _terminated(number, frame):
    # As Ctrl+C: unittest stops at once instead of going on to the next test.
    raise KeyboardInterrupt(f"signal {number}")


class Desktop:
    def __init__(self, width=1280, height=1024, window_manager=True, accessibility=False,
                 session_bus=True):
        if accessibility and not session_bus:
            raise HarnessError("the accessibility bus is announced on the session bus")
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.session_bus = session_bus
        self._processes = []
        self._tmp = tempfile.mkdtemp(prefix="memory-types-e2e-")
        self.env = dict(os.environ)
        for noisy in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            self.env.pop(noisy, None)
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self._tmp, "runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)

    # ---- lifecycle ---------------------------------------------------------

    def __enter__(self):
        # A runner's SIGTERM (ctest's timeout, `timeout`) unwinds like an
        # error, so that everything started here is ended.
        if signal.getsignal(signal.SIGTERM) is signal.SIG_DFL:
            signal.signal(signal.SIGTERM, _terminated)
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _start(self):
        # Xvfb picks a free display number itself and writes it to the pipe
        # once it accepts clients: no race with suites that start beside us.
        reader, writer = os.pipe()
        try:
            server = self._spawn(["Xvfb", "-displayfd", str(writer), "-screen", "0",
                                  f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten",
                                  "tcp", "-noreset"], pass_fds=(writer,))
            os.close(writer)
            writer = None
            announced = b""
            with os.fdopen(reader, "rb") as pipe:
                reader = None
                announced = pipe.readline()
        finally:
            for fd in (reader, writer):
                if fd is not None:
                    os.close(fd)
        if not announced.strip().isdigit() or server.poll() is not None:
            raise HarnessError("Xvfb did not start")
        number = int(announced)
        self.display = f":{number}"
        self.env["DISPLAY"] = self.display
        wait_until(lambda: self._quiet(["xdpyinfo"]) == 0, what="X server answering")

        if self.session_bus:
            # In the foreground, so that it is ours to end like the rest.
            bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE)
            address = bus.stdout.readline().decode().strip()
            bus.stdout.close()
            if not address:
                raise HarnessError("the session bus did not start")
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        else:
            # Not the caller's bus either.
            self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

        if self.accessibility:
            # The launcher starts the accessibility bus and announces it on the
            # session bus and on the root window, where Qt's bridge finds it.
            launcher = shutil.which("at-spi-bus-launcher") or "/usr/libexec/at-spi-bus-launcher"
            self._spawn([launcher, "--launch-immediately"])
            wait_until(lambda: "AT_SPI_BUS(STRING)" in self.run(["xprop", "-root", "AT_SPI_BUS"],
                                                                check=False),
                       what="the accessibility bus")
            # Qt turns its bridge on only when a screen reader asks for it, or with this.
            self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

        if self.window_manager:
            self._spawn(["openbox", "--sm-disable"])
            wait_until(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.xprop_root(),
                       what="the window manager")
            self._wait_window_manager_serving()

    def _wait_window_manager_serving(self):
        """openbox announces itself before its event loop runs, and a window
        mapped in that moment can stay unmapped for good: seen as the
        program's first window unmapped, a child of the root, in no client
        list, with openbox idle. A window of our own, managed and gone
        again, shows that the loop serves map requests."""
        def clients():
            listing = self.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
            return re.findall(r"0x[0-9a-f]+", listing)

        # The probe itself may be the window that is lost: then another one.
        for attempt in range(6):
            probe = subprocess.Popen(["xmessage", "-geometry", "+0+0", "-name", "harness-probe",
                                      "probe"], env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_until(clients, timeout=10, what="the window manager managing a window")
                break
            except HarnessError:
                if attempt == 5:
                    raise
                print("harness: the window manager did not take a window at its start; "
                      "another one", file=sys.stderr, flush=True)
            finally:
                probe.terminate()
                probe.wait()
        wait_until(lambda: not clients(), what="the window manager letting the window go")

    def wait_framed(self, *wids):
        """Waits until the window manager has framed each window (set its
        frame's extents on it), and then until the manager and the X server
        have worked off what they were sent."""
        for wid in wids:
            wait_until(lambda: re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = \d",
                                         self.xprop(wid, "_NET_FRAME_EXTENTS")),
                       what=f"window {wid} framed by the window manager")
        for process in self._processes:
            if "openbox" in process.args:
                self.wait_idle(process.pid)
        self.wait_idle(self.server_pid)

    @property
    def server_pid(self):
        """The process id of the desktop's X server."""
        return self._processes[0].pid  # started first, in _start

    def close(self):
        for process in reversed(self._processes):
            self._end(process)
        self._processes.clear()
        shutil.rmtree(self._tmp, ignore_errors=True)

    @staticmethod
    def _end(process, timeout=3):
        # The whole group, even when its leader has ended: what it started may
        # live on. The leader is not reaped before this, so its id is still ours.
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()

    def _spawn(self, argv, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        # Each process gets a session of its own, so that it is ended with
        # whatever it starts, and dies with the harness should the harness be
        # killed before it can end it (a test runner's timeout).
        process = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "--", *argv],
                                   env=kwargs.pop("env", self.env), stdin=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self._processes.append(process)
        return process

    def _quiet(self, argv):
        return subprocess.run(argv, env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode

    def run(self, argv, check=True):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              check=check).stdout

    # ---- programs ----------------------------------------------------------

    def start(self, argv, env=None, stderr=None, stdout=None):
        """Starts a program as a user would; it is ended with the desktop."""
        full_env = dict(self.env)
        full_env.update(env or {})
        return self._spawn(list(argv), env=full_env,
                           stdout=stdout if stdout is not None else subprocess.DEVNULL,
                           stderr=stderr if stderr is not None else subprocess.DEVNULL)

    def stop(self, process):
        self._end(process)

    def wait_window(self, pid=None, name=None, timeout=60, size=None, process=None):
        """The id of a mapped top-level window of `pid` (or with `name`), and
        with a client area of `size` (width, height) where one is given.
        With `process`, the one started for it, an end of that process
        before the window comes fails at once."""
        def search():
            if process is not None and process.poll() is not None:
                raise HarnessError(f"{' '.join(process.args)[:200]} ended with status "
                                   f"{process.returncode} before a window of {pid or name} came")
            argv = ["xdotool", "search", "--onlyvisible"]
            argv += ["--pid", str(pid)] if pid is not None else ["--name", name]
            out = subprocess.run(argv, env=self.env, capture_output=True, text=True).stdout
            ids = [int(line) for line in out.split()]
            for wid in ids:
                info = self.run(["xwininfo", "-id", str(wid)], check=False)
                if "IsViewable" not in info:
                    continue  # unmapped, or gone since the search
                if size is None or tuple(self._geometry_of(info)[2:]) == tuple(size):
                    return wid
            return None
        try:
            return wait_until(search, timeout=timeout, what=f"a window of {pid or name}")
        except HarnessError as error:
            raise HarnessError(f"{error}; {self._window_evidence(pid, name)}") from None

    def _window_evidence(self, pid, name):
        """What there is to see when a window does not come: the process's
        state, its windows mapped or not, and the window manager's state."""
        seen = []
        for who, each in (("the program", pid), ("the X server", self.server_pid),
                          *(("the window manager", p.pid) for p in self._processes
                            if "openbox" in p.args)):
            if each is None:
                continue
            try:
                state = psutil.Process(each).status()
                # The kernel function it sleeps in, which psutil does not read.
                with open(f"/proc/{each}/wchan") as wchan:
                    waits = wchan.read()
                seen.append(f"{who} {each}: {state}, waiting in {waits or '-'}, "
                            f"CPU {self.cpu_time(each):.2f} s")
            except (OSError, psutil.NoSuchProcess):
                seen.append(f"{who} {each}: gone")
        argv = ["xdotool", "search"] + (["--pid", str(pid)] if pid is not None else
                                        ["--name", name])
        for wid in subprocess.run(argv, env=self.env, capture_output=True,
                                  text=True).stdout.split():
            info = self.run(["xwininfo", "-id", wid], check=False)
            state = re.search(r"Map State: (\w+)", info)
            seen.append(f"window {wid}: {state.group(1) if state else 'gone'}")
        return "; ".join(seen)

    # ---- looking -----------------------------------------------------------

    def geometry(self, wid):
        """(x, y, width, height) of the window's client area on the screen."""
        return self._geometry_of(self.run(["xwininfo", "-id", str(wid)]))

    @staticmethod
    def _geometry_of(info):
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            values[key] = int(re.search(re.escape(key) + r":\s+(-?\d+)", info).group(1))
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
                values["Height"])

    def xprop(self, wid, *props):
        return self.run(["xprop", "-id", str(wid), *props], check=False)

    def xprop_root(self):
        return self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)

    def screenshot(self, path=None):
        target = path or os.path.join(self._tmp, "screen.png")
        self.run(["import", "-window", "root", target])
        image = Image.open(target).convert("RGB")
        image.load()
        return image

    def client_shot(self, wid, path=None):
        """The window's client area, cropped from a shot of the whole screen."""
        x, y, w, h = self.geometry(wid)
        shot = self.screenshot().crop((x, y, x + w, y + h))
        if path:
            if os.path.dirname(path):
                os.makedirs(os.path.dirname(path), exist_ok=True)
            shot.save(path)
        return shot

    # ---- doing -------------------------------------------------------------

    def click(self, x, y, button=1):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])

    def drag(self, x0, y0, x1, y1, steps=8):
        self.run(["xdotool", "mousemove", "--sync", str(x0), str(y0), "mousedown", "1"])
        for i in range(1, steps + 1):
            self.run(["xdotool", "mousemove", "--sync", str(x0 + (x1 - x0) * i // steps),
                      str(y0 + (y1 - y0) * i // steps)])
        self.run(["xdotool", "mouseup", "1"])

    def key(self, *keys):
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def activate(self, wid):
        self.run(["xdotool", "windowactivate", "--sync", str(wid)], check=False)

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"], check=False).strip()
        return int(out) if out.isdigit() else None

    def close_window(self, wid):
        """Asks the window manager to close the window, as its close button does."""
        self.run(["wmctrl", "-i", "-c", hex(wid)])

    def batch(self, commands):
        """Runs many xdotool commands in one go, as fast as the server takes them."""
        argv = ["xdotool"]
        for command in commands:
            argv += [str(part) for part in command]
        self.run(argv)

    # ---- processes ---------------------------------------------------------

    @staticmethod
    def running(executable):
        """The pids of live processes whose executable is `executable`."""
        target = os.path.realpath(executable)
        return [each["pid"] for each in processes("exe") if each["exe"] == target]

    @staticmethod
    def cpu_time(pid):
        """The CPU time that `pid` has used, in seconds."""
        times = psutil.Process(pid).cpu_times()
        return times.user + times.system

    def wait_idle(self, pid, quiet=0.3, timeout=60, desktop=False):
        """Waits until `pid` has used no CPU for `quiet` seconds: it has
        worked off the input queued for it. With `desktop`, the desktop's
        own processes too (the X server, the window manager, the buses):
        input can wait in the X server while the window manager, which sees
        every click first, catches up, and the program idles meanwhile."""
        def used():
            pids = [pid] + (self.own_processes() if desktop else [])
            total = 0
            for each in pids:
                try:
                    total += self.cpu_time(each)
                except psutil.NoSuchProcess:
                    pass  # ended since
            return total, len(pids)

        def idle():
            before = used()
            time.sleep(quiet)
            return used() == before
        wait_until(idle, timeout=timeout, interval=0, what=f"process {pid} idle")

    def own_processes(self):
        """Every process of the desktop's own sessions: what it started and
        what those started in turn."""
        sessions = {process.pid for process in self._processes}
        return [each["pid"] for each in processes("session") if each["session"] in sessions]

    def screen_reader(self):
        """The accessibility tree of this desktop, as a screen reader reads it."""
        if not self.accessibility:
            raise HarnessError("the desktop was started without the accessibility bus")
        return ScreenReader(self.env)


class Wine:
    """Runs Windows programs of the build under Wine on a desktop, in the
    build's own prefix, and reads their windows with the inspector."""

    def __init__(self, desktop, prefix, inspector):
        self.desktop = desktop
        self.prefix = prefix
        self.inspector = inspector
        self.env = dict(desktop.env)
        self.env.update({
            "WINEPREFIX": prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # With a session bus to reach, a library under Wine starts a bus
            # daemon of its own that outlives the program.
            "DBUS_SESSION_BUS_ADDRESS": "disabled:"
        })

    def start(self, exe, *arguments):
        """Starts `exe`; its process is the Windows program itself."""
        return self.desktop.start(["wine", exe, *arguments], env=self.env)

    def read(self):
        """What the inspector reads: {"windows": every window of the program on
        this display, "colours": the system colours it is drawn with}."""
        out = subprocess.run(["wine", self.inspector], env=self.env, capture_output=True,
                             text=True, timeout=60).stdout
        return json.loads(out[out.index("{"):])

    def wait_server_ended(self, timeout=60):
        """Waits for the prefix's wineserver, and every process of it, to end."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=timeout)

    def reg(self, *arguments):
        """Wine's `reg` on the prefix's registry, which each Wine program
        reads when it starts."""
        subprocess.run(["wine", "reg", *arguments], env=self.env, check=True,
                       capture_output=True, timeout=120)

    def processes(self):
        """Live processes of Wine (its loader and server, and so every
        Windows program) that run in this prefix, other than this one. The
        prefix in the environment alone is not enough: whoever started the
        suite may have it set, and the runner, the display and this harness
        carry it too."""
        return processes_with(f"WINEPREFIX={self.prefix}", executable="wine")


def processes(*attributes):
    """Every live process other than this one, as a dict of its "pid" and
    `attributes`: psutil's names ("exe", "environ", "cmdline", ...) or
    "session", the id of its session; None where it is not ours to read. A
    zombie has ended, only its parent has not reaped it yet: it is left out."""
    wanted = [name for name in attributes if name != "session"]
    found = []
    for process in psutil.process_iter(["pid", "status", *wanted]):
        info = process.info
        if info["status"] == psutil.STATUS_ZOMBIE or info["pid"] == os.getpid():
            continue
        if "session" in attributes:
            try:
                info["session"] = os.getsid(info["pid"])
            except OSError:
                continue  # ended since
        found.append(info)
    return found


def processes_with(variable, executable=""):
    """(pid, command line) of every live process other than this one whose
    environment holds `variable` ("NAME=value") and whose executable's name
    starts with `executable`: what a run with that value started, however
    far it went from the run's own session."""
    name, value = variable.split("=", 1)
    return [(each["pid"], " ".join(each["cmdline"] or []))
            for each in processes("exe", "environ", "cmdline")
            if os.path.basename(each["exe"] or "").startswith(executable)
            and (each["environ"] or {}).get(name) == value]


class ScreenReader:
    """Reads programs through AT-SPI (pyatspi), the interface screen readers use.

    pyatspi connects to the session bus of the environment it is first used
    in, so one process reads one desktop.
    """

    _bus = None

    def __init__(self, env):
        bus = env["DBUS_SESSION_BUS_ADDRESS"]
        if ScreenReader._bus not in (None, bus):
            raise HarnessError("pyatspi is already bound to another desktop in this process")
        ScreenReader._bus = bus
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = env[key]
        import pyatspi
        self.pyatspi = pyatspi

    def application(self, pid, timeout=60):
        def search():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == pid and app.childCount:
                        return app
                except Exception:  # an application that is just going away
                    continue
            return None
        return wait_until(search, timeout=timeout, what=f"the accessible application of {pid}")

    def descendants(self, accessible, role=None):
        """Every descendant in tree order (the order a screen reader reads)."""
        found = []
        for child in accessible:
            if child is None:
                continue
            if role is None or child.getRoleName() == role:
                found.append(child)
            found += self.descendants(child, role)
        return found

    def states(self, accessible):
        return {self.pyatspi.stateToString(s) for s in accessible.getState().getStates()}

    def text(self, accessible):
        text = accessible.queryText()
        return text.getText(0, text.characterCount)

    def view(self, app):
        """What a screen reader finds in the window, read afresh."""
        app.clear_cache()
        options = []
        for button in self.descendants(app, "radio button"):
            states = self.states(button)
            options.append(Control(button.name, "checked" in states, "focused" in states,
                                   "showing" in states, None))
        slider = self.descendants(app, "slider")
        texts = {}
        for box in self.descendants(app, "text"):
            states = self.states(box)
            texts[box.name] = Control(box.name, False, "focused" in states, "showing" in states,
                                      self.text(box))
        labels = [label.name for label in self.descendants(app, "label")]
        panels = [panel.name for panel in self.descendants(app, "panel")]
        return WindowView(options=options,
                          sliders=[Control(s.name, False, "focused" in self.states(s),
                                           "showing" in self.states(s),
                                           s.queryValue().currentValue) for s in slider],
                          texts=texts, labels=labels, panels=panels)


class Control:
    def __init__(self, name, checked, focused, showing, value):
        self.name, self.checked, self.focused, self.showing, self.value = (name, checked, focused,
                                                                            showing, value)

    def __repr__(self):
        return (f"Control({self.name!r}, checked={self.checked}, focused={self.focused}, "
                f"showing={self.showing}, value={self.value!r:.40})")


class WindowView:
    def __init__(self, options, sliders, texts, labels, panels):
        self.options, self.sliders, self.texts, self.labels, self.panels = (options, sliders, texts,
                                                                            labels, panels)

    def checked(self):
        """Indexes (in tree order) of the checked radio buttons."""
        return [i for i, option in enumerate(self.options) if option.checked]

    def focused(self):
        """Names of the controls that have the focus."""
        controls = self.options + self.sliders + list(self.texts.values())
        return [control.name for control in controls if control.focused]


def frame_edge_drags(geometry, distance=90):
    """Drags that pull a window's frame outwards, just outside the client area
    `geometry`: by the border on its right, by the handle below it and by the
    handle's grip at the bottom right corner. {name: (x0, y0, x1, y1)}."""
    x, y, w, h = geometry
    return {
        "right edge": (x + w, y + h // 2, x + w + distance, y + h // 2),
        "bottom edge": (x + w // 2, y + h + 2, x + w // 2, y + h + 2 + distance),
        "corner": (x + w - 3, y + h + 3, x + w - 3 + distance, y + h + 3 + distance),
    }


def slider_thumb(shot, rect):
    """(centre x, width) of a horizontal slider's thumb in `shot`: the run of
    near-white pixels on a row just above or below the groove."""
    x0, y0, w, h = rect
    for dy in (h // 2 - 4, h // 2 - 3, h // 2 + 4):
        row = [shot.getpixel((x, y0 + dy)) for x in range(x0, x0 + w)]
        white = [i for i, p in enumerate(row) if min(p) >= 235]
        if white:
            return x0 + (white[0] + white[-1]) / 2.0, (white[-1] - white[0] + 1)
    raise HarnessError("no slider thumb found")


def near(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class DesktopTestCase(unittest.TestCase):
    """Tests that share one desktop, started once for their class; with
    `accessibility`, also a screen reader's view of it as `reader`.

    The desktop is ended as a class clean-up, which runs even when the rest
    of a suite's setUpClass fails; a suite adds its own clean-ups the same way.
    """

    accessibility = False
    session_bus = True

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(accessibility=cls.accessibility,
                              session_bus=cls.session_bus).__enter__()
        cls.addClassCleanup(cls.desktop.close)
        cls.reader = cls.desktop.screen_reader() if cls.accessibility else None

    def assert_closes(self, process, wid, close=None):
        """Closes the window (through the window manager, or with `close`) and
        sees the program end with status 0. The limit is one that only a
        program that does not end reaches: on a loaded machine the close
        itself can take seconds to reach it."""
        (close or self.desktop.close_window)(wid)
        try:
            status = process.wait(timeout=CLOSE_LIMIT)
        except subprocess.TimeoutExpired:
            self.fail(f"the program still runs {CLOSE_LIMIT} s after its window was closed")
        self.assertEqual(status, 0)


def _main(argv):
    """harness.py [--accessibility] -- COMMAND...: runs COMMAND on a desktop of its own."""
    accessibility = "--accessibility" in argv[: argv.index("--")]
    command = argv[argv.index("--") + 1:]
    with Desktop(accessibility=accessibility) as desktop:
        process = desktop.start(command, stdout=sys.stdout, stderr=sys.stderr)
        try:
            return process.wait()
        finally:
            desktop.stop(process)


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1:]))


class WineSettingsTestCase(DesktopTestCase):
    """Tests of the Windows program under settings of its own in `prefix`'s
    registry, run with `inspector` beside it: `wine` is the prefix, with no
    Wine process left in it before the first test. `restore_settings()` puts
    the settings back once the class is done, then the desktop is closed and
    Wine's server left to end."""

    prefix = None
    inspector = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wine = Wine(cls.desktop, cls.prefix, cls.inspector)
        cls.wine.wait_server_ended()
        cls.addClassCleanup(cls.end_wine)

    @classmethod
    def restore_settings(cls):
        """Puts back what the tests changed in the prefix's registry."""

    @classmethod
    def end_wine(cls):
        try:
            cls.restore_settings()
        finally:
            cls.desktop.close()
            cls.wine.wait_server_ended()
