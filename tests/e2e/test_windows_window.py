"""The real Windows program under Wine, on Xvfb with openbox.

The window's state is read with the inspector (tests/win32/window_reader.cpp),
which asks the controls themselves through their messages, as any program
could: the check of each option button, the trackbar's position, each
child's place, visibility and text.
"""

import os
import random
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_facts as facts  # noqa: E402
from harness import Desktop, Wine, frame_edge_drags, near, wait_until  # noqa: E402
from random_input import WINDOWS_KEYS, burst  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types.exe")
INSPECT = os.environ.get("MEMORY_TYPES_WINDOW_READER", "window_reader.exe")
PREFIX = os.environ.get("MEMORY_TYPES_WINEPREFIX", os.path.expanduser("~/.wine"))
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
SEED = int(os.environ.get("MEMORY_TYPES_SEED", "20261218"))
BURSTS = int(os.environ.get("MEMORY_TYPES_BURSTS", "3"))
# No new burst starts after this many seconds (a slow machine runs fewer).
BUDGET = float(os.environ.get("MEMORY_TYPES_BURST_SECONDS", "150"))
EVENTS = int(os.environ.get("MEMORY_TYPES_BURST_EVENTS", "1500"))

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


class WindowsWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.wine = Wine(cls.desktop, PREFIX, INSPECT)
        cls.wine.wait_server_ended()  # a server of an earlier test may be winding down

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.wine.wait_server_ended()

    def start(self):
        process = self.wine.start(PROGRAM)
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid, timeout=60)
        wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=10,
                   what="the window at its size")
        return process, wid

    def view(self, wid):
        """The inspector's view of the window that shows as `wid`."""
        origin = list(self.desktop.geometry(wid)[:2])
        found = [w for w in self.wine.windows() if w["origin"] == origin and w["visible"]]
        self.assertEqual(len(found), 1, f"windows of the program at {origin}")
        return View(found[0])

    def point(self, wid, client_point):
        x, y, _, _ = self.desktop.geometry(wid)
        return x + client_point[0], y + client_point[1]

    def click_option(self, wid, index):
        self.desktop.click(*self.point(wid, facts.centre(facts.option_rect(index))))

    def wait_state(self, wid, index):
        seen = []

        def shows():
            seen[:] = [self.view(wid)]
            return seen[0].checked() == [index] and seen[0].slider() == facts.SHARES[index]
        try:
            wait_until(shows, timeout=5, what=f"option {index} with its share")
        except Exception:
            self.fail(f"option {index} and its share not shown: checked {seen[0].checked()}, "
                      f"slider {seen[0].slider()}")

    def test_look_fixed_size_and_the_hidden_text_box(self):
        process, wid = self.start()
        time.sleep(0.5)  # the first paint
        view = self.view(wid)
        self.assertEqual(tuple(view.window["client"]), facts.CLIENT_SIZE)
        self.assertTrue(view.window["caption"].endswith(" " + facts.TITLE_END))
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

        shot = self.desktop.client_shot(wid, os.path.join(SHOTS, "windows-window.png"))
        for what, where, rgb in facts.colour_probes():
            with self.subTest(what):
                self.assertTrue(near(shot.getpixel(where), rgb), f"{shot.getpixel(where)} at {where}")

        # The drags that resize a resizable window on Linux (see the Linux suite).
        for name in ("right edge", "bottom edge", "corner"):
            with self.subTest(name):
                self.desktop.drag(*frame_edge_drags(self.desktop.geometry(wid))[name])
                time.sleep(0.3)
                self.assertEqual(self.desktop.geometry(wid)[2:], facts.CLIENT_SIZE)
                self.assertEqual(tuple(self.view(wid).window["client"]), facts.CLIENT_SIZE)

    def test_each_click_shows_its_share_and_the_ticks_keep_it(self):
        process, wid = self.start()
        for index in (1, 2, 3, 0):
            with self.subTest(option=index):
                self.click_option(wid, index)
                self.wait_state(wid, index)
                time.sleep(0.35)
                view = self.view(wid)
                self.assertEqual((view.checked(), view.slider()), ([index], facts.SHARES[index]))
        self.desktop.client_shot(wid, os.path.join(SHOTS, "windows-first-option.png"))

    def test_random_bursts_leave_a_consistent_window(self):
        print(f"\nrandom bursts: seed {SEED}, {BURSTS} bursts of {EVENTS} events "
              f"(MEMORY_TYPES_SEED={SEED} sends the same input again)", flush=True)
        rng = random.Random(SEED)
        process, wid = self.start()
        texts = self.view(wid).texts()
        began = time.monotonic()
        for number in range(1, BURSTS + 1):
            started = time.monotonic()
            if number > 1 and started - began > BUDGET:
                print(f"time budget of {BUDGET:.0f} s used: {number - 1} bursts run", flush=True)
                break
            self.desktop.activate(wid)
            x, y, _, _ = self.desktop.geometry(wid)
            commands = burst(rng, (x, y), EVENTS, WINDOWS_KEYS)
            for first in range(0, len(commands), 400):
                self.desktop.batch(commands[first:first + 400])
                self.assertIsNone(process.poll(), f"the program ended during burst {number}")
            self.desktop.batch([["mouseup", 1], ["key", "Escape"], ["key", "Escape"]])
            time.sleep(1.0)  # Wine works off the queue, then the next tick
            with self.subTest(burst=number):
                self.assertIsNone(process.poll(), "the program ended")
                self.assertEqual(self.desktop.geometry(wid)[2:], facts.CLIENT_SIZE)
                view = self.view(wid)
                checked = view.checked()
                self.assertEqual(len(checked), 1, "options checked")
                self.assertEqual(view.slider(), facts.SHARES[checked[0]])
                self.assertEqual(view.texts(), texts)
            print(f"burst {number}: {len(commands)} commands in {time.monotonic() - started:.1f} s, "
                  f"option {checked[0]} checked", flush=True)

    def assert_closes_within_a_second(self, process, wid):
        asked = time.monotonic()
        self.desktop.close_window(wid)
        try:
            status = process.wait(timeout=max(0.0, asked + 1.0 - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.fail("the program still runs a second after its window was closed")
        self.assertEqual(status, 0)

    def assert_nothing_of_wine_left(self):
        self.wine.wait_server_ended()
        self.assertEqual(self.wine.processes(), [], "Wine processes left in the prefix")

    def test_closing_at_any_moment_ends_the_program_within_a_second(self):
        def right_after_start(wid):
            pass

        def during_a_drag_of_the_slider(wid):
            # The thumb stands at 10 of 100 along the trackbar's channel.
            x, y = self.point(wid, (facts.SLIDER[0] + 12 + facts.SLIDER[2] // 10, facts.SLIDER[1] + 8))
            self.desktop.run(["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1",
                              "mousemove", "--sync", str(x + 100), str(y)])
            self.addCleanup(self.desktop.run, ["xdotool", "mouseup", "1"])

        def right_after_a_click(wid):
            self.desktop.run(["xdotool", "mousemove", "--sync",
                              *map(str, self.point(wid, facts.centre(facts.option_rect(3)))),
                              "mousedown", "1", "mouseup", "1"])

        for moment in (right_after_start, during_a_drag_of_the_slider, right_after_a_click):
            with self.subTest(moment.__name__):
                process, wid = self.start()
                moment(wid)
                self.assert_closes_within_a_second(process, wid)
        self.assert_nothing_of_wine_left()

    def test_two_copies_run_side_by_side_each_with_its_own_selection(self):
        first, first_wid = self.start()
        second, second_wid = self.start()
        self.desktop.run(["xdotool", "windowmove", "--sync", str(first_wid), "20", "60"])
        self.desktop.run(["xdotool", "windowmove", "--sync", str(second_wid), "600", "60"])
        wait_until(lambda: self.desktop.geometry(second_wid)[0] >= 600, timeout=5,
                   what="the second window moved")
        for wid, index in ((first_wid, 3), (second_wid, 1), (first_wid, 2)):
            self.desktop.activate(wid)
            self.click_option(wid, index)
        time.sleep(0.3)
        self.wait_state(first_wid, 2)
        self.wait_state(second_wid, 1)
        self.assert_closes_within_a_second(first, first_wid)
        self.assertIsNone(second.poll(), "closing one copy ended the other")
        time.sleep(0.3)
        self.wait_state(second_wid, 1)
        self.assert_closes_within_a_second(second, second_wid)
        self.assert_nothing_of_wine_left()


if __name__ == "__main__":
    unittest.main(verbosity=2)
