"""Start, close and a second copy of the real Linux program.

Closing at any moment ends the process within a second and leaves nothing of
it running; two copies side by side keep their own selection.
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, slider_thumb, wait_until  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")


def session_members(session):
    """Live processes in the session that a started program leads."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session and fields[0] != "Z":
            members.append(int(entry))
    return members


class Lifecycle(DesktopTestCase):
    accessibility = True

    def start(self):
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        return process, self.desktop.wait_window(pid=process.pid)

    def point(self, wid, client_point):
        x, y, _, _ = self.desktop.geometry(wid)
        return x + client_point[0], y + client_point[1]

    def assert_closes_within_a_second(self, process, wid):
        asked = time.monotonic()
        self.desktop.close_window(wid)
        try:
            status = process.wait(timeout=max(0.0, asked + 1.0 - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.fail("the program still runs a second after its window was closed")
        self.assertEqual(status, 0)
        self.assertEqual(session_members(process.pid), [], "processes left behind")
        left = subprocess.run(["xdotool", "search", "--pid", str(process.pid)],
                              env=self.desktop.env, capture_output=True, text=True).stdout
        self.assertEqual(left.split(), [], "windows left behind")

    def test_closing_at_any_moment_ends_the_program_within_a_second(self):
        def right_after_start(process, wid):
            pass

        def during_a_drag_of_the_slider(process, wid):
            thumb, _ = slider_thumb(self.desktop.client_shot(wid), facts.SLIDER)
            x, y = self.point(wid, (int(thumb), facts.centre(facts.SLIDER)[1]))
            self.desktop.run(["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1",
                              "mousemove", "--sync", str(x + 100), str(y)])
            self.addCleanup(self.desktop.run, ["xdotool", "mouseup", "1"])

        def right_after_a_click(process, wid):
            self.desktop.run(["xdotool", "mousemove", "--sync",
                              *map(str, self.point(wid, facts.centre(facts.option_rect(3)))),
                              "mousedown", "1", "mouseup", "1"])

        def right_after_keys(process, wid):
            self.desktop.key("Tab", "Right", "Right")

        for moment in (right_after_start, during_a_drag_of_the_slider, right_after_a_click,
                       right_after_keys):
            with self.subTest(moment.__name__):
                process, wid = self.start()
                moment(process, wid)
                self.assert_closes_within_a_second(process, wid)

    def test_two_copies_run_side_by_side_each_with_its_own_selection(self):
        first, first_wid = self.start()
        second, second_wid = self.start()
        # Both centre themselves on the screen; put them side by side.
        self.desktop.run(["xdotool", "windowmove", "--sync", str(first_wid), "20", "60"])
        self.desktop.run(["xdotool", "windowmove", "--sync", str(second_wid), "600", "60"])
        apps = {first_wid: self.reader.application(first.pid),
                second_wid: self.reader.application(second.pid)}

        def pick(wid, index):
            self.desktop.activate(wid)
            self.desktop.click(*self.point(wid, facts.centre(facts.option_rect(index))))

        def wait_state(wid, index):
            def shows():
                view = self.reader.view(apps[wid])
                return view.checked() == [index] and view.sliders[0].value == facts.SHARES[index]
            wait_until(shows, timeout=3, what=f"option {index} and its share in window {wid}")

        pick(first_wid, 3)
        pick(second_wid, 1)
        time.sleep(0.3)  # ticks in both
        wait_state(first_wid, 3)
        wait_state(second_wid, 1)
        pick(first_wid, 2)
        time.sleep(0.3)
        wait_state(first_wid, 2)
        wait_state(second_wid, 1)

        self.assert_closes_within_a_second(first, first_wid)
        self.assertIsNone(second.poll(), "closing one copy ended the other")
        time.sleep(0.3)
        wait_state(second_wid, 1)
        self.assert_closes_within_a_second(second, second_wid)


if __name__ == "__main__":
    unittest.main(verbosity=2)
