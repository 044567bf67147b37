"""The Linux program on Wayland: Qt's Wayland plug-in under weston.

Weston runs as a client of an Xvfb server (its X11 back-end), so that its
output can be photographed and clicked with xdotool. Qt draws the window's
title bar itself there, with minimise and maximise buttons the program cannot
hide, and weston maximises or fills the screen with any window on a key.
Every such request must leave the program running, its window at 461 by 345
and the shares following the clicks.

The program runs with WAYLAND_DEBUG=client, so that its side of the protocol
is read from its own log: what it received (the pointer's buttons, each
configure) and what it sent (the request, the acknowledgement, the buffers
it drew). A step that the program owes and does not do fails the test; a
step that the compositor owes and never sends, while the program goes on
reading the events that come after it, is reported as not tested.
"""

import os
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import Desktop, HarnessError, slider_thumb, wait_until  # noqa: E402
from PIL import ImageChops  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
SCREEN = (1024, 768)
SOCKET = "memory-types-wayland"

# Qt's title bar, from the client area's top right corner: the centres of its
# minimise and maximise buttons (Qt's own decoration, at scale 1).
TITLE_Y = -16
MINIMISE_X = -60
MAXIMISE_X = -37

# The program's surface: its client area inside Qt's decoration, 3 pixels
# of frame on each side and below, a title bar of 30 above.
FRAME = (facts.CLIENT_SIZE[0] + 6, facts.CLIENT_SIZE[1] + 33)
CONTENT_OFFSET = (3, 30)
FILLING = ("WindowMaximized", "WindowFullScreen")
# Only a program or a compositor that will never do it reaches this.
LIMIT = 30

# A line of the protocol log: a request the program sent ("->") or an
# event it received.
MESSAGE = re.compile(r"^\[\s*[\d.]+\]\s+(-> )?(\w+)@(\d+)\.(\w+)\((.*)\)$")
# Qt's reading of the configure just received.
CONFIGURE_STATES = re.compile(r"^qt\.qpa\.wayland: Received xdg_toplevel\.configure with "
                              r"QSize\((-?\d+), (-?\d+)\) and QFlags<Qt::WindowState>\(([^)]*)\)")


class Message:
    def __init__(self, sent, interface, number, name, arguments):
        self.sent, self.interface, self.number, self.name = sent, interface, int(number), name
        self.arguments = [part.strip() for part in arguments.split(",")] if arguments else []
        self.states = None  # a toplevel's configure: Qt's reading of its states

    def is_(self, sent, interface, name):
        return self.sent == sent and self.interface == interface and self.name == name

    def number_at(self, index):
        return float(self.arguments[index])

    def object_at(self, index):
        """The object id of an argument such as wl_surface@16 (None for nil)."""
        found = re.fullmatch(r"(?:new id )?\w+@(\d+)", self.arguments[index])
        return int(found.group(1)) if found else None

    def __repr__(self):
        states = f" {self.states}" if self.states is not None else ""
        return (f"{'-> ' if self.sent else ''}{self.interface}@{self.number}.{self.name}("
                f"{', '.join(self.arguments)}){states}")


def read_protocol(path):
    """Every message of the program's protocol log, in order."""
    messages = []
    with open(path, errors="replace") as log:
        for line in log:
            line = line.rstrip("\n")
            if found := MESSAGE.match(line):
                messages.append(Message(found.group(1) is not None, *found.groups()[1:]))
            elif found := CONFIGURE_STATES.match(line):
                # Qt reads the configure in its handler, but the library logs
                # the events of Qt's other queues from another thread, so a
                # line of theirs (a delete_id, a frame callback) may stand
                # between the configure and Qt's reading of it: the reading
                # goes with the latest configure of its size not yet read.
                size = (float(found.group(1)), float(found.group(2)))
                for message in reversed(messages):
                    if message.is_(False, "xdg_toplevel", "configure") and message.states is None \
                            and (message.number_at(0), message.number_at(1)) == size:
                        message.states = found.group(3)
                        break
    return messages


class Surface:
    """What the program's window is, read from its protocol log up to a
    point: its objects, the buffers it made, the configures it received and
    what it did with them."""

    def __init__(self, messages):
        self.surface = self.xdg_surface = self.toplevel = None
        self.buffers = {}      # wl_buffer id -> (width, height)
        self.configure = None  # the last toplevel configure
        self.serial = None     # the last xdg_surface configure's serial
        self.acked = None      # the last serial the program acknowledged
        self.geometry = None   # the last window geometry the program set
        self.drawn = None      # the size of the last buffer attached after the last ack
        for message in messages:
            self.take(message)

    def take(self, m):
        if m.is_(True, "xdg_wm_base", "get_xdg_surface"):
            self.xdg_surface, self.surface = m.object_at(0), m.object_at(1)
        elif m.is_(True, "xdg_surface", "get_toplevel") and m.number == self.xdg_surface:
            self.toplevel, self.configure, self.serial, self.acked = m.object_at(0), None, None, None
            self.drawn = None
        elif m.is_(True, "wl_shm_pool", "create_buffer"):
            self.buffers[m.object_at(0)] = (int(m.number_at(2)), int(m.number_at(3)))
        elif m.is_(False, "xdg_toplevel", "configure") and m.number == self.toplevel:
            self.configure = m
        elif m.is_(False, "xdg_surface", "configure") and m.number == self.xdg_surface:
            self.serial = int(m.number_at(0))
        elif m.is_(True, "xdg_surface", "ack_configure") and m.number == self.xdg_surface:
            self.acked, self.drawn = int(m.number_at(0)), None
        elif m.is_(True, "xdg_surface", "set_window_geometry") and m.number == self.xdg_surface:
            self.geometry = tuple(int(m.number_at(i)) for i in range(4))
        elif m.is_(True, "wl_surface", "attach") and m.number == self.surface:
            self.drawn = self.buffers.get(m.object_at(0))

    def at_its_size(self):
        """Restored, the last configure acknowledged and the window drawn at
        its own size after it."""
        return (self.configure is not None and self.configure.states is not None
                and not any(state in self.configure.states for state in FILLING)
                and self.serial is not None and self.acked == self.serial
                and self.geometry == (0, 0, *FRAME) and self.drawn == FRAME)

    def __repr__(self):
        return (f"last configure {self.configure}, serial {self.serial}, acknowledged "
                f"{self.acked}, geometry {self.geometry}, drawn after it at {self.drawn}")


class Unanswered(Exception):
    """A step the compositor owed and did not take: `what`, awaited from
    message `since` of the program's log on."""

    def __init__(self, what, since):
        super().__init__(what)
        self.what, self.since = what, since


def client_area(shot):
    """(x, y, width, height) of the window's client area in `shot`: the box
    round every pixel of the window's own colour, which shows at its edges."""
    masks = [band.point(lambda v, want=want: 255 if v == want else 0)
             for band, want in zip(shot.split(), facts.WINDOW_RGB)]
    mask = ImageChops.multiply(ImageChops.multiply(masks[0], masks[1]), masks[2])
    box = mask.getbbox()
    if box is None:
        return None
    return (box[0], box[1], box[2] - box[0], box[3] - box[1])


class Weston:
    """Weston on a desktop of its own, its output the whole X screen."""

    def __init__(self, desktop, log):
        self.desktop = desktop
        self.runtime = desktop.env["XDG_RUNTIME_DIR"]
        # No panel: nothing on the screen but the program's window, and no
        # launcher that a stray click could start a terminal from. No
        # on-screen keyboard either: while the text box has the focus, its
        # surface takes the clicks meant for the window's title bar.
        config = os.path.join(self.runtime, "weston.ini")
        with open(config, "w") as ini:
            ini.write("[shell]\npanel-position=none\nlocking=false\n[input-method]\npath=\n")
        self.process = desktop.start(["weston", "--backend=x11-backend.so",
                                      f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                                      f"--socket={SOCKET}", "--shell=desktop-shell.so",
                                      f"--config={config}", "--idle-time=3600", f"--log={log}"])
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, SOCKET)), timeout=60,
                   what="weston's socket")
        wait_until(self._desktop_drawn, timeout=60, what="weston's desktop drawn")
        # Weston can miss the pointer's arrival in its X window when it comes
        # before the window is there, and then every click after it: the
        # pointer arrives now. Each test sees it delivered (setUp).
        desktop.run(["xdotool", "mousemove", "0", "0", "mousemove", str(SCREEN[0] // 2),
                     str(SCREEN[1] // 2)])

    def _desktop_drawn(self):
        if self.process.poll() is not None:
            raise HarnessError(f"weston ended with status {self.process.returncode}")
        shot = self.desktop.screenshot()
        return shot.getpixel((SCREEN[0] // 2, SCREEN[1] // 2)) != (0, 0, 0)

    def env(self):
        return {"WAYLAND_DISPLAY": SOCKET, "QT_QPA_PLATFORM": "wayland",
                # Qt's reading of each configure's states, which the
                # protocol log shows only as an array's length.
                "QT_LOGGING_RULES": "qt.qpa.wayland=true", "WAYLAND_DEBUG": "client"}


class WaylandWindow(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(width=SCREEN[0], height=SCREEN[1], window_manager=False).__enter__()
        try:
            cls.weston_log = os.path.join(cls.desktop.env["XDG_RUNTIME_DIR"], "..", "weston.log")
            cls.weston = Weston(cls.desktop, cls.weston_log)
        except BaseException:
            cls.desktop.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.stderr_path = os.path.join(self.desktop.env["XDG_RUNTIME_DIR"], "..",
                                        f"{self.id()}.stderr")
        self.stderr = open(self.stderr_path, "wb")
        self.addCleanup(self.stderr.close)
        self.process = self.desktop.start([PROGRAM], env=self.weston.env(), stderr=self.stderr)
        self.addCleanup(self.desktop.stop, self.process)
        self.addCleanup(self.keep_log_on_failure)
        self.wait_drawn_at_its_size(0, "the window shown")
        self.area = self.wait_settled("the window shown")
        # The desktop ready: the compositor delivers the pointer to the window.
        x, y, w, h = self.area
        try:
            self.point_at((x + w // 2, y + h - 5))
        except Unanswered as error:
            self.fail(f"the program never read {error.what}: the desktop is not ready, or the "
                      f"program does not read its events: {self.since(error.since, 30)}")

    def keep_log_on_failure(self):
        # The outcome's own flag reads as a success inside a cleanup: the
        # result's list of what failed says whether this test did.
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and any(
            test is self or getattr(test, "test_case", None) is self
            for test, _ in outcome.result.failures + outcome.result.errors)
        if failed:
            os.makedirs(SHOTS, exist_ok=True)
            kept = os.path.join(SHOTS, f"linux-wayland-{self._testMethodName}-protocol.log")
            shutil.copyfile(self.stderr_path, kept)
            print(f"\nthe program's protocol log: {kept}", flush=True)

    # ---- the program's protocol log --------------------------------------

    def protocol(self):
        return read_protocol(self.stderr_path)

    def first(self, holds, since):
        """The index of the first message from `since` on for which `holds`
        is true, once there is one; None if none comes within the limit."""
        found = []

        def seen():
            self.alive()
            messages = self.protocol()
            found[:] = [i for i in range(since, len(messages)) if holds(messages[i])][:1]
            return bool(found)
        try:
            wait_until(seen, timeout=LIMIT, interval=0.05, what="a message")
        except HarnessError:
            return None
        return found[0]

    def since(self, index, count=12):
        return "; ".join(map(repr, self.protocol()[index:index + count])) or "nothing"

    def program_sends(self, what, holds, since):
        """The index of the request `what` that the program owes from `since` on."""
        index = self.first(lambda m: m.sent and holds(m), since)
        if index is None:
            self.fail(f"the program sent no {what}; its protocol log from there: "
                      f"{self.since(since)}")
        return index

    def compositor_sends(self, what, holds, since):
        """The index of the event `what` that the compositor owes from `since` on."""
        index = self.first(lambda m: not m.sent and holds(m), since)
        if index is None:
            raise Unanswered(what, since)
        return index

    def surface(self, upto=None):
        return Surface(self.protocol()[:upto])

    def applies(self, configure, size=None):
        """The program acknowledges the configure at index `configure` (or a
        later one that replaced it before the program read it) and then draws
        its window at `size` (the acknowledged configure's own size when not
        given): the index of its first drawing after the acknowledgement."""
        window = Surface(self.protocol()[:configure + 1])
        serial_at = self.compositor_sends(
            "the configure's serial", lambda m: m.is_(False, "xdg_surface", "configure")
            and m.number == window.xdg_surface, configure)
        serial = int(self.protocol()[serial_at].number_at(0))
        acked = self.program_sends(f"acknowledgement of configure {serial}",
                                   lambda m: m.is_(True, "xdg_surface", "ack_configure")
                                   and m.number == window.xdg_surface
                                   and int(m.number_at(0)) >= serial, serial_at)
        drawn = self.program_sends("drawing after the acknowledgement",
                                   lambda m: m.is_(True, "wl_surface", "attach")
                                   and m.number == window.surface, acked)
        answered = self.surface(acked + 1).configure
        if size is None:
            size = (int(answered.number_at(0)), int(answered.number_at(1)))
        self.assertEqual(self.surface(drawn + 1).drawn, size, f"the window drawn after {answered}")
        return drawn

    def wait_drawn_at_its_size(self, since, what):
        seen = []

        def restored():
            self.alive()
            seen[:] = [self.surface()]
            return seen[0].at_its_size()
        try:
            wait_until(restored, timeout=LIMIT, interval=0.05, what=what)
        except HarnessError:
            self.fail(f"{what}: the program's window is not back at {FRAME}: {seen[0]}; its "
                      f"protocol log from the request: {self.since(since, 40)}")

    # ---- looking ---------------------------------------------------------

    def alive(self):
        if self.process.poll() is not None:
            with open(self.stderr_path, errors="replace") as err:
                lines = [line for line in err if not line.startswith("qt.qpa.wayland")
                         and not MESSAGE.match(line)]
            self.fail(f"the program ended with status {self.process.returncode}: "
                      f"{''.join(lines[-5:])}")

    def wait_settled(self, what):
        """The client area on the screen once it is 461 by 345 and has stayed
        put for a moment."""
        seen = []

        def settled():
            self.alive()
            area = client_area(self.desktop.screenshot())
            seen.append(area)
            return area is not None and area[2:] == facts.CLIENT_SIZE and seen[-2:] == [area] * 2
        try:
            wait_until(settled, timeout=LIMIT, interval=0.1, what=what)
        except HarnessError:
            self.alive()
            self.fail(f"{what}: the client area is {seen[-1]}, not {facts.CLIENT_SIZE} "
                      f"(see {self.keep_shot('failed')})")
        return seen[-1]

    def keep_shot(self, what):
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, f"linux-wayland-{self._testMethodName}-{what}.png")
        self.desktop.screenshot(path)
        return path

    def thumb_at(self, share):
        x, y, _, _ = self.area
        shot = self.desktop.screenshot().crop((x, y, x + facts.CLIENT_SIZE[0],
                                               y + facts.CLIENT_SIZE[1]))
        centre, width = slider_thumb(shot, facts.SLIDER)
        return abs(centre - facts.thumb_for(share, width)) <= 2.0

    # ---- doing -----------------------------------------------------------

    def title_bar(self, dx):
        x, y, w, _ = self.area
        return (x + w - 1 + dx, y + TITLE_Y)

    def point_at(self, point):
        """Moves the pointer to `point` from outside the window and waits until
        the program has seen it enter there: Qt's title bar acts only on a
        press that comes after the pointer has entered it. The index of the
        entry in the protocol log."""
        since = len(self.protocol())
        self.desktop.run(["xdotool", "mousemove", "0", "0"])
        self.desktop.run(["xdotool", "mousemove", *map(str, point)])
        x, y, _, _ = self.area
        local = (point[0] - x + CONTENT_OFFSET[0], point[1] - y + CONTENT_OFFSET[1])
        window = self.surface().surface
        return self.compositor_sends(
            f"the pointer's entry at {local}",
            lambda m: m.is_(False, "wl_pointer", "enter") and m.object_at(1) == window
            and (m.number_at(2), m.number_at(3)) == local, since)

    def button(self, state, since):
        return self.compositor_sends(
            f"the button's {'press' if state else 'release'}",
            lambda m: m.is_(False, "wl_pointer", "button") and int(m.number_at(3)) == state,
            since)

    def click(self, point):
        entered = self.point_at(point)
        self.desktop.run(["xdotool", "click", "1"])
        return self.button(0, self.button(1, entered))

    def click_option_and_see_share(self, index):
        x, y, _, _ = self.area
        cx, cy = facts.centre(facts.option_rect(index))
        self.desktop.click(x + cx, y + cy)
        share = facts.SHARES[index]
        try:
            wait_until(lambda: self.thumb_at(share), timeout=LIMIT, what=f"the slider at {share}")
        except HarnessError:
            self.alive()
            self.fail(f"a click on option {index} did not move the slider to {share}")

    # ---- the requests ----------------------------------------------------

    def configure_of(self, holds):
        return lambda m: (m.is_(False, "xdg_toplevel", "configure") and m.states is not None
                          and holds(int(m.number_at(0)), int(m.number_at(1)), m.states))

    def filled_and_restored(self, asked, state, since):
        """From `since` on: the compositor's configure that fills the screen
        (`state`), drawn by the program at that size, its request to be
        restored, the compositor's restoring configure and the program drawn
        at its own size after it."""
        filled = self.compositor_sends(
            f"configure {state} at {SCREEN}",
            self.configure_of(lambda w, h, states: state in states and (w, h) == SCREEN), since)
        drawn = self.applies(filled)
        restore = self.program_sends(f"request to leave {state} ({asked})",
                                     lambda m: m.is_(True, "xdg_toplevel", asked), drawn)
        restored = self.compositor_sends(
            "configure that restores the window",
            self.configure_of(lambda w, h, states: not any(s in states for s in FILLING)),
            restore)
        self.applies(restored, FRAME)

    def check_request(self, request):
        """Runs `request`, the steps of one request from the program's
        protocol log; then the window must be at its size, on the screen
        too, and the shares must follow the clicks. A step the compositor
        never took makes the request untested, said as such."""
        since = len(self.protocol())
        try:
            request(since)
        except Unanswered as unanswered:
            # The program goes on reading what the compositor sends after the
            # silence, in the order it was sent (here the pointer's moves over
            # the screen, whatever the window's size): what it never read was
            # never sent.
            self.alive()
            after = len(self.protocol())
            for x, y in ((1, 1), (SCREEN[0] // 2, SCREEN[1] // 2)):
                self.desktop.run(["xdotool", "mousemove", str(x), str(y)])
            try:
                read = self.compositor_sends("an event after the silence",
                                             lambda m: m.interface == "wl_pointer", after)
            except Unanswered:
                self.fail(f"the program read nothing after {unanswered.what} was due: "
                          f"{self.since(unanswered.since, 30)}")
            self.skipTest(f"the compositor never sent {unanswered.what}, so the request was "
                          f"not tested; the program's protocol log from there: "
                          f"{self.since(unanswered.since, 30)}; it read the later "
                          f"{self.protocol()[read]!r}; the screen: {self.keep_shot('unanswered')}")
        self.wait_drawn_at_its_size(since, "after the request")
        self.area = self.wait_settled("the window back at its size")
        for index in (2, 3, 0):
            self.click_option_and_see_share(index)

    def test_maximise_button_on_the_title_bar(self):
        def request(since):
            released = self.click(self.title_bar(MAXIMISE_X))
            asked = self.program_sends("set_maximized", lambda m: m.is_(
                True, "xdg_toplevel", "set_maximized"), released)
            self.filled_and_restored("unset_maximized", "WindowMaximized", asked)
        self.check_request(request)
        os.makedirs(SHOTS, exist_ok=True)
        x, y, w, h = self.area
        self.desktop.screenshot().crop((x - 3, y - 30, x + w + 3, y + h + 3)).save(
            os.path.join(SHOTS, "linux-wayland-after-maximise.png"))

    def test_maximise_button_twice_in_quick_succession(self):
        def request(since):
            entered = self.point_at(self.title_bar(MAXIMISE_X))
            self.desktop.run(["xdotool", "click", "1", "click", "1"])
            released = self.button(0, self.button(1, entered))
            asked = self.program_sends("set_maximized", lambda m: m.is_(
                True, "xdg_toplevel", "set_maximized"), released)
            self.filled_and_restored("unset_maximized", "WindowMaximized", asked)
        self.check_request(request)

    def keys_to_the_compositor(self, keys, since):
        """Sends `keys` to weston once the program's window has the keyboard:
        weston acts on its key bindings for the window that has it."""
        window = self.surface().surface

        def focused(index):
            enters = [m for m in self.protocol()[:index + 1]
                      if m.interface == "wl_keyboard" and m.name in ("enter", "leave")]
            return bool(enters) and enters[-1].name == "enter" and enters[-1].object_at(1) == window
        entered = self.compositor_sends("the keyboard's entry into the window",
                                        lambda m: m.is_(False, "wl_keyboard", "enter"), 0)
        if not focused(len(self.protocol())):
            raise Unanswered("the keyboard's focus on the window", entered)
        mark = len(self.protocol())
        self.desktop.key(keys)
        return mark

    def test_maximise_key_of_the_compositor(self):
        def request(since):
            sent = self.keys_to_the_compositor("super+shift+m", since)
            self.filled_and_restored("unset_maximized", "WindowMaximized", sent)
        self.check_request(request)

    def test_full_screen_key_of_the_compositor(self):
        def request(since):
            sent = self.keys_to_the_compositor("super+shift+f", since)
            self.filled_and_restored("unset_fullscreen", "WindowFullScreen", sent)
        self.check_request(request)

    def test_minimise_button_on_the_title_bar(self):
        # Weston hides a minimised window and no Wayland client can bring
        # itself back; the program shows it again at once, as a new window.
        # The protocol has no answer to the request itself: the compositor's
        # part is the new window's configure.
        def request(since):
            released = self.click(self.title_bar(MINIMISE_X))
            asked = self.program_sends("set_minimized", lambda m: m.is_(
                True, "xdg_toplevel", "set_minimized"), released)
            made = self.program_sends("new window", lambda m: m.is_(
                True, "xdg_surface", "get_toplevel"), asked)
            first = self.compositor_sends("the new window's first configure",
                                          self.configure_of(lambda w, h, states: True), made)
            self.applies(first, FRAME)
        self.check_request(request)

    def test_drag_on_the_frame_corner(self):
        def request(since):
            x, y, w, h = self.area
            corner = (x + w + 1, y + h + 1)
            entered = self.point_at(corner)
            self.desktop.run(["xdotool", "mousedown", "1"])
            try:
                pressed = self.button(1, entered)
                # The compositor's resize starts with the program's request,
                # which answers the press.
                asked = self.program_sends("resize", lambda m: m.is_(
                    True, "xdg_toplevel", "resize"), pressed)
                for step in range(1, 9):
                    self.desktop.run(["xdotool", "mousemove", str(corner[0] + 90 * step // 8),
                                      str(corner[1] + 60 * step // 8)])
                larger = self.compositor_sends(
                    f"configure larger than {FRAME}",
                    self.configure_of(lambda w, h, states: w > FRAME[0] or h > FRAME[1]), asked)
                # The program keeps its size: it draws the window at its own.
                self.applies(larger, FRAME)
            finally:
                self.desktop.run(["xdotool", "mouseup", "1"])
        self.check_request(request)


if __name__ == "__main__":
    verdict.main()
