"""The real Windows program under Wine, on Xvfb with openbox.

The window's state is read with the inspector (tests/win32/window_reader.cpp),
which asks the controls themselves through their messages, as any program
could: the check of each option button, the trackbar's position, each
child's place, visibility and text.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, HarnessError, Wine, wait_until  # noqa: E402
from random_input import WINDOWS_KEYS  # noqa: E402
from window_checks import State, WindowChecks  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types.exe")
INSPECT = os.environ.get("MEMORY_TYPES_WINDOW_READER", "window_reader.exe")
PREFIX = os.environ.get("MEMORY_TYPES_WINEPREFIX", os.path.expanduser("~/.wine"))
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
SEED = int(os.environ.get("MEMORY_TYPES_SEED", "20261218"))
BURSTS = int(os.environ.get("MEMORY_TYPES_BURSTS", "3"))
# No new burst starts after this many seconds (a slow machine runs fewer).
BUDGET = float(os.environ.get("MEMORY_TYPES_BURST_SECONDS", "150"))
EVENTS = int(os.environ.get("MEMORY_TYPES_BURST_EVENTS", "1500"))

# The trackbar as Wine's common controls draw it at 96 dpi: the channel's top
# border a grey row 5 pixels below the control's top, the thumb's white body
# showing above it on the row 3 below the top, and the thumb travelling the
# channel less 8 pixels.
CHANNEL_ROW, THUMB_ROW, THUMB_TRAVEL_LESS = 5, 3, 8
WHITE = (255, 255, 255)

WS_THICKFRAME = 0x00040000
WS_MAXIMIZEBOX = 0x00010000
WS_MINIMIZEBOX = 0x00020000


class View:
    """One window of the program, its children named after the layout by
    their place in it."""

    def __init__(self, window):
        self.window = window
        places = {("Button", tuple(facts.FRAME)): "Frame1",
                  ("Static", tuple(facts.LABEL)): "Label1_0",
                  ("msctls_trackbar32", tuple(facts.SLIDER)): "Slider1_0",
                  ("Edit", tuple(facts.TEXT)): "Text1_0",
                  ("Edit", tuple(facts.HIDDEN_TEXT)): "Text1_1"}
        for index in range(4):
            places[("Button", tuple(facts.option_rect(index)))] = f"Option1_{index}"
        self.controls = {}
        self.strays = []
        for child in window["children"]:
            name = places.get((child["class"], tuple(child["rect"])))
            if name is None:
                self.strays.append(child)
            else:
                self.controls[name] = child

    def checked(self):
        return [i for i in range(4) if self.controls[f"Option1_{i}"]["check"] == 1]

    def slider(self):
        return self.controls["Slider1_0"]["position"]

    def texts(self):
        return {name: (c["length"], c["hash"], c["visible"]) for name, c in self.controls.items()}


class WindowsWindow(WindowChecks, DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wine = Wine(cls.desktop, PREFIX, INSPECT)
        cls.wine.wait_server_ended()  # a server of an earlier test may be winding down
        cls.addClassCleanup(cls.end_wine)

    @classmethod
    def end_wine(cls):
        cls.desktop.close()
        cls.wine.wait_server_ended()

    def start(self):
        process = self.wine.start(PROGRAM)
        self.addCleanup(self.desktop.stop, process)
        # Wine may map a window of the process before the program's own, or
        # show it before it has its size: the one to drive is the one at the
        # client size.
        try:
            wid = self.desktop.wait_window(pid=process.pid, size=facts.CLIENT_SIZE, timeout=60)
        except HarnessError:
            found = self.desktop.run(["xdotool", "search", "--pid", str(process.pid)],
                                     check=False).split()
            self.fail("no window of the program at its size: " + "; ".join(
                f"{wid} {self.desktop.geometry(int(wid))} "
                f"{self.desktop.xprop(int(wid), 'WM_NORMAL_HINTS', '_NET_WM_STATE')}"
                for wid in found))
        return process, wid

    def view(self, wid, read=None):
        """The inspector's view of the window that shows as `wid`."""
        origin = list(self.desktop.geometry(wid)[:2])
        windows = (read or self.wine.read())["windows"]
        found = [w for w in windows if w["origin"] == origin and w["visible"]]
        self.assertEqual(len(found), 1, f"windows of the program at {origin}")
        return View(found[0])

    # How the shared checks read this build's window.
    def state(self, process, wid):
        view = self.view(wid)
        return State(view.checked(), view.slider(), view.texts())

    def thumb_point(self, wid):
        # The thumb stands at 10 of 100 along the trackbar's channel.
        return facts.SLIDER[0] + 12 + facts.SLIDER[2] // 10, facts.SLIDER[1] + 8

    def settle(self, process):
        self.desktop.wait_idle(process.pid, desktop=True)

    def check_drawn(self, wid, share):
        """The trackbar's thumb drawn at the share: its body's left end as far
        along the channel's travel as the share is along 0 to 100."""
        seen = []

        def drawn():
            shot = self.desktop.client_shot(wid)
            x0, y0, w, _ = facts.SLIDER
            body = [x for x in range(w) if shot.getpixel((x0 + x, y0 + THUMB_ROW)) == WHITE]
            channel = [x for x in range(w) if max(shot.getpixel((x0 + x, y0 + CHANNEL_ROW))) < 200]
            if not body or not channel:
                seen[:] = ["no thumb or channel"]
                return False
            expected = channel[0] + share * (channel[-1] - channel[0] - THUMB_TRAVEL_LESS) / 100
            seen[:] = [f"the thumb's body at {body[0]}, for {share} at {expected:.1f}"]
            return abs(body[0] - expected) <= 1
        try:
            wait_until(drawn, timeout=30, what=f"the thumb drawn at {share}")
        except HarnessError:
            self.fail(f"the trackbar not drawn at {share}: {seen[0]}")

    def check_nothing_left(self, process):
        self.assertIsNotNone(process.poll(), "the program still runs")
        left = self.desktop.run(["xdotool", "search", "--pid", str(process.pid)], check=False)
        self.assertEqual(left.split(), [], "windows left behind")

    def check_all_ended(self):
        self.wine.wait_server_ended()
        self.assertEqual(self.wine.processes(), [], "Wine processes left in the prefix")

    def test_look_fixed_size_and_the_hidden_text_box(self):
        process, wid = self.start()
        read = self.wine.read()
        view = self.view(wid, read)
        self.assertEqual(tuple(view.window["client"]), facts.CLIENT_SIZE)
        self.assertEqual(view.window["caption"], facts.TITLE)
        style = view.window["style"]
        self.assertFalse(style & WS_THICKFRAME, "a sizing frame")
        self.assertFalse(style & WS_MAXIMIZEBOX, "a maximise box")
        self.assertFalse(style & WS_MINIMIZEBOX, "a minimise box")
        self.assertEqual(sorted(view.controls), sorted(
            ["Frame1", "Label1_0", "Slider1_0", "Text1_0", "Text1_1"] +
            [f"Option1_{i}" for i in range(4)]), f"children not at their place: {view.strays}")
        self.assertEqual(view.strays, [])
        self.assertFalse(view.controls["Text1_1"]["visible"])
        self.assertTrue(all(c["visible"] for n, c in view.controls.items() if n != "Text1_1"))
        self.assertEqual(view.checked(), [0])
        self.assertEqual(view.slider(), 10)

        # The controls without a colour of their own show the system's.
        colours = read["colours"]
        self.check_colours(wid, facts.colour_probes(text_background=tuple(colours["window"]),
                                                    slider_background=tuple(colours["face"])),
                           os.path.join(SHOTS, "windows-window.png"))

        # The drags that resize a resizable window.
        self.check_frame_drags_leave_the_size(wid, also=lambda: self.assertEqual(
            tuple(self.view(wid).window["client"]), facts.CLIENT_SIZE))

    def test_each_click_shows_its_share_and_the_ticks_keep_it(self):
        process, wid = self.start()
        self.check_each_click_and_the_ticks(process, wid)
        self.desktop.client_shot(wid, os.path.join(SHOTS, "windows-first-option.png"))

    def test_random_bursts_leave_a_consistent_window(self):
        process, wid = self.start()
        self.check_random_bursts(process, wid, WINDOWS_KEYS, SEED, BURSTS, EVENTS, BUDGET)

    def test_closing_at_any_moment_ends_the_program(self):
        self.check_closing_at_any_moment()

    def test_alt_f4_ends_the_program(self):
        # The user's close: Alt+F4 on the active window.
        process, wid = self.start()

        def active():
            # On a fresh desktop the first request may come before the window
            # manager takes the window; it is asked again until it has.
            self.desktop.activate(wid)
            return self.desktop.active_window() == wid
        wait_until(active, timeout=30, what="the window active")
        self.assert_closes(process, wid,
                                           close=lambda wid: self.desktop.key("alt+F4"))
        self.check_all_ended()

    def test_two_copies_run_side_by_side_each_with_its_own_selection(self):
        self.check_two_copies()


if __name__ == "__main__":
    verdict.main()
