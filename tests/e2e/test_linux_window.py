"""The real Linux program on Xvfb with a window manager."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, slider_thumb, wait_until  # noqa: E402
from PIL import Image  # noqa: E402
from window_checks import WindowLook, colour_at  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
ICON_PNG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icon",
                        "generated", "png", "memory-types-32.png")
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))


def slider_thumb_centre(shot):
    return slider_thumb(shot, facts.SLIDER)


class LinuxWindow(WindowLook, DesktopTestCase):

    def setUp(self):
        self.process = self.desktop.start([PROGRAM])
        self.wid = self.desktop.wait_window(pid=self.process.pid)
        self.addCleanup(self.desktop.stop, self.process)
        wait_until(lambda: self.desktop.geometry(self.wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                   what="the window at its size")
        # Mapped at its size is not yet drawn: a slower start (a sanitizer's)
        # shows a black client area for a while.
        wait_until(lambda: colour_at(self.desktop.client_shot(self.wid), (4, 4))
                   == facts.WINDOW_RGB, timeout=30, interval=0.1,
                   what="the window drawn in its own colour")

    def test_window_size_title_and_fixed_size_hints(self):
        self.assertEqual(self.desktop.geometry(self.wid)[2:], facts.CLIENT_SIZE)
        name = self.desktop.xprop(self.wid, "_NET_WM_NAME")
        self.assertEqual(name.strip(), f'_NET_WM_NAME(UTF8_STRING) = "{facts.TITLE}"')
        hints = self.desktop.xprop(self.wid, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 461 by 345", hints)
        self.assertIn("maximum size: 461 by 345", hints)
        actions = self.desktop.xprop(self.wid, "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("MAXIMIZE", actions)

    def test_window_stands_at_the_work_area_s_centre(self):
        # A second copy: the window manager itself puts the first window of
        # an empty screen in the middle, but one that asks for no place of
        # its own away from a window already there.
        second = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, second)
        wid = self.desktop.wait_window(pid=second.pid)
        self.desktop.wait_framed(wid)
        x, y, width, height = self.desktop.geometry(wid)
        extents = self.desktop.xprop(wid, "_NET_FRAME_EXTENTS").split("=")[1]
        left, right, top, bottom = (int(part) for part in extents.split(","))
        area = self.desktop.run(["xprop", "-root", "_NET_WORKAREA"]).split("=")[1]
        area_x, area_y, area_width, area_height = (int(part) for part in area.split(",")[:4])
        # The frame is centred, to a pixel of rounding.
        for what, frame_centre, area_centre in (
                ("across", x - left + (left + width + right) / 2, area_x + area_width / 2),
                ("down", y - top + (top + height + bottom) / 2, area_y + area_height / 2)):
            with self.subTest(what):
                self.assertLessEqual(abs(frame_centre - area_centre), 1,
                                     f"the window's frame centred at {frame_centre}, the work "
                                     f"area's centre at {area_centre}")

    def test_dragging_the_frame_does_not_resize_the_window(self):
        self.check_frame_drags_leave_the_size(self.wid)

    def test_window_icon_is_the_hamburger(self):
        out = self.desktop.run(["xprop", "-notype", "-id", str(self.wid), "32c", "_NET_WM_ICON"])
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        self.assertEqual(values[:2], [32, 32])
        argb = values[2:2 + 32 * 32]
        with Image.open(ICON_PNG) as png:
            expected = png.convert("RGBA")
        for y in range(32):
            for x in range(32):
                pixel = argb[y * 32 + x]
                r, g, b, a = expected.getpixel((x, y))
                if a == 0:
                    self.assertEqual(pixel >> 24, 0, (x, y))
                else:
                    self.assertEqual(pixel, (a << 24) | (r << 16) | (g << 8) | b, (x, y))

    def test_each_control_shows_its_colour_at_its_place(self):
        self.check_colours(self.wid, facts.colour_probes(), os.path.join(SHOTS, "linux-window.png"))

    def test_click_on_third_option_moves_slider_to_five(self):
        shot = self.desktop.client_shot(self.wid)
        centre, width = slider_thumb_centre(shot)
        self.assertAlmostEqual(centre, facts.thumb_for(10, width), delta=2.0)

        self.desktop.click(*self.point(self.wid, facts.centre(facts.option_rect(2))))

        def moved():
            c, _ = slider_thumb_centre(self.desktop.client_shot(self.wid))
            return abs(c - facts.thumb_for(5, width)) <= 2.0
        wait_until(moved, timeout=30, what="the slider at 5")
        shot = self.desktop.client_shot(self.wid, os.path.join(SHOTS, "linux-third-option.png"))
        # The clicked option in its own colour, which no other option has.
        for what, where, rgb in facts.colour_probes():
            if what.startswith("option 2,"):
                self.assertEqual(colour_at(shot, where), rgb, what)

    def test_closing_through_the_window_manager_ends_the_process(self):
        self.desktop.close_window(self.wid)
        try:
            status = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program still runs after its window was closed")
        self.assertEqual(status, 0)


if __name__ == "__main__":
    verdict.main()
