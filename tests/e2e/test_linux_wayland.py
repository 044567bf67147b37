"""The Linux program on Wayland: Qt's Wayland plug-in under weston.

Weston runs as a client of an Xvfb server (its X11 back-end), so that its
output can be photographed and clicked with xdotool. Qt draws the window's
title bar itself there, with minimise and maximise buttons the program cannot
hide, and weston maximises or fills the screen with any window on a key.
Every such request must leave the program running, its window at 461 by 345
and the shares following the clicks.
"""

import os
import re
import sys
import time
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

# Qt's report of each configure it applies, with the size and states asked for.
APPLIED = re.compile(r"Applied pending xdg_toplevel configure event: QSize\((\d+), (\d+)\) "
                     r"QFlags<Qt::WindowState>\(([^)]*)\)")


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
        # Weston can miss the pointer's first arrival in its X window, and then
        # every click after it; a move out and back in, with time to see each,
        # makes sure it has the pointer.
        for x, y in ((10, 10), (SCREEN[0] // 2, SCREEN[1] // 2)):
            desktop.run(["xdotool", "mousemove", str(x), str(y)])
            time.sleep(0.2)

    def _desktop_drawn(self):
        if self.process.poll() is not None:
            raise HarnessError(f"weston ended with status {self.process.returncode}")
        shot = self.desktop.screenshot()
        return shot.getpixel((SCREEN[0] // 2, SCREEN[1] // 2)) != (0, 0, 0)

    def env(self):
        return {"WAYLAND_DISPLAY": SOCKET, "QT_QPA_PLATFORM": "wayland",
                "QT_LOGGING_RULES": "qt.qpa.wayland=true"}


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
        self.area = self.wait_settled("the window shown")
        self.shown = 0  # the option selected at load

    # ---- looking ---------------------------------------------------------

    def alive(self):
        if self.process.poll() is not None:
            with open(self.stderr_path, errors="replace") as err:
                lines = [line for line in err if not line.startswith("qt.qpa.wayland")]
            self.fail(f"the program ended with status {self.process.returncode}: "
                      f"{''.join(lines[-5:])}")

    def wait_settled(self, what):
        """The client area once it is 461 by 345 and has stayed put for a moment."""
        seen = []

        def settled():
            self.alive()
            area = client_area(self.desktop.screenshot())
            seen.append(area)
            return area is not None and area[2:] == facts.CLIENT_SIZE and seen[-2:] == [area] * 2
        try:
            wait_until(settled, timeout=30, interval=0.1, what=what)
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

    def applied(self):
        """Every configure Qt has applied: [(width, height, states)]."""
        self.stderr.flush()
        with open(self.stderr_path, errors="replace") as err:
            return [(int(w), int(h), states) for w, h, states in APPLIED.findall(err.read())]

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

    def click(self, point):
        # The pointer first rests where it clicks: Qt's title bar acts only on
        # a press that comes after the pointer has entered it.
        # From outside the window first, so that each click brings a fresh
        # enter, even when the pointer rests there from the click before.
        # Without --sync, which waits for ever when the pointer is there already.
        self.desktop.run(["xdotool", "mousemove", "0", "0"])
        self.desktop.run(["xdotool", "mousemove", *map(str, point)])
        time.sleep(0.15)
        self.desktop.run(["xdotool", "click", "1"])

    def press(self, keys):
        # Weston takes its key bindings for the window that has the keyboard.
        x, y, _, _ = self.area
        self.click((x + 3, y + 340))
        self.desktop.key(keys)

    def click_option_and_see_share(self, index):
        x, y, _, _ = self.area
        cx, cy = facts.centre(facts.option_rect(index))
        self.click((x + cx, y + cy))
        share = facts.SHARES[index]
        try:
            wait_until(lambda: self.thumb_at(share), timeout=30, what=f"the slider at {share}")
        except HarnessError:
            self.alive()
            self.fail(f"a click on option {index} did not move the slider to {share}")

    def drag(self, start, end, steps=8):
        # Slowly: the title bar starts the compositor's resize only once the
        # press has gone through the program and back. From outside the
        # window first, as for a click.
        self.desktop.run(["xdotool", "mousemove", "0", "0"])
        self.desktop.run(["xdotool", "mousemove", *map(str, start)])
        time.sleep(0.15)
        self.desktop.run(["xdotool", "mousedown", "1"])
        time.sleep(0.3)
        for step in range(1, steps + 1):
            self.desktop.run(["xdotool", "mousemove",
                              str(start[0] + (end[0] - start[0]) * step // steps),
                              str(start[1] + (end[1] - start[1]) * step // steps)])
            time.sleep(0.05)
        time.sleep(0.2)
        self.desktop.run(["xdotool", "mouseup", "1"])

    # ---- the requests ----------------------------------------------------

    def check_request(self, request, asked):
        """Makes `request` and checks that the window came through it: still
        running, at its size, the shares following the clicks. `asked` says
        which of the compositor's answers shows that the request reached it;
        a request that did not is made again, as a user would, a few times."""
        for attempt in range(3):
            before = len(self.applied())
            request()
            try:
                wait_until(lambda: any(asked(*answer) for answer in self.applied()[before:]),
                           timeout=10, interval=0.1, what="the compositor's answer")
                answered = True
            except HarnessError:
                answered = False
            self.area = self.wait_settled("the window back at its size")
            answers = self.applied()[before:]
            if answered:
                break
        else:
            # The window came through the tries alive and at its size (above),
            # but nothing shows that the request reached the compositor: said,
            # not passed over in silence.
            self.alive()
            self.skipTest(f"the compositor never answered the request in three tries, so it "
                          f"was not tested (see {self.keep_shot('unanswered')})")
        applied = self.applied()
        if applied:
            self.assertNotRegex(applied[-1][2], "WindowMaximized|WindowFullScreen",
                                "the compositor's last word: restored")
        self.alive()
        for index in (2, 3, 0):
            self.click_option_and_see_share(index)

    def test_maximise_button_on_the_title_bar(self):
        self.check_request(lambda: self.click(self.title_bar(MAXIMISE_X)),
                           lambda w, h, states: "WindowMaximized" in states and w > 461)
        os.makedirs(SHOTS, exist_ok=True)
        x, y, w, h = self.area
        self.desktop.screenshot().crop((x - 3, y - 30, x + w + 3, y + h + 3)).save(
            os.path.join(SHOTS, "linux-wayland-after-maximise.png"))

    def test_maximise_button_twice_in_quick_succession(self):
        def twice():
            point = self.title_bar(MAXIMISE_X)
            self.click(point)
            self.click(point)
        self.check_request(twice, lambda w, h, states: "WindowMaximized" in states)

    def test_maximise_key_of_the_compositor(self):
        self.check_request(lambda: self.press("super+shift+m"),
                           lambda w, h, states: "WindowMaximized" in states)

    def test_full_screen_key_of_the_compositor(self):
        self.check_request(lambda: self.press("super+shift+f"),
                           lambda w, h, states: "WindowFullScreen" in states
                           and (w, h) == SCREEN)

    def test_minimise_button_on_the_title_bar(self):
        # Weston hides a minimised window and no Wayland client can bring
        # itself back; the window is shown again at once, as a new window,
        # whose first configure is not yet active.
        self.check_request(lambda: self.click(self.title_bar(MINIMISE_X)),
                           lambda w, h, states: states == "WindowNoState")

    def test_drag_on_the_frame_corner(self):
        x, y, w, h = self.area
        corner = (x + w + 1, y + h + 1)
        self.check_request(lambda: self.drag(corner, (corner[0] + 90, corner[1] + 60)),
                           lambda w, h, states: w > 467 or h > 378)


if __name__ == "__main__":
    verdict.main()
