"""The real Windows program under Wine at 96, 120, 144 and 192 dpi.

The prefix (one of this suite's own, so that no other suite runs at another
resolution) has its screen resolution set before each start: the window and
every control must scale with it, and the in-process checks of the captions
(tests/win32/dpi_test.cpp) must pass at it. A screenshot at each resolution
is kept.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import WineSettingsTestCase  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types.exe")
INSPECT = os.environ.get("MEMORY_TYPES_WINDOW_READER", "window_reader.exe")
DPI_TEST = os.environ.get("MEMORY_TYPES_DPI_TEST", "dpi_test.exe")
PREFIX = os.environ.get("MEMORY_TYPES_DPI_WINEPREFIX", os.path.join(os.getcwd(), "wineprefix-dpi"))
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))

RESOLUTIONS = (96, 120, 144, 192)


def scaled(pixels, dpi):
    """Pixels at 96 dpi at `dpi`, to the nearest, halves up (as Qt rounds)."""
    return int(pixels * dpi / 96 + 0.5)


def scaled_rect(rect, dpi):
    return tuple(scaled(value, dpi) for value in rect)


class WindowsResolutions(WineSettingsTestCase):
    prefix = PREFIX
    inspector = INSPECT

    @classmethod
    def restore_settings(cls):
        cls.set_resolution(96)

    @classmethod
    def set_resolution(cls, dpi):
        cls.wine.reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                     "/d", str(dpi), "/f")

    def test_window_and_controls_scale_with_the_resolution(self):
        for dpi in RESOLUTIONS:
            with self.subTest(dpi=dpi):
                self.set_resolution(dpi)
                self.check_at(dpi)
                self.wine.wait_server_ended()

    def check_at(self, dpi):
        process = self.wine.start(PROGRAM)
        try:
            client = (scaled(facts.CLIENT_SIZE[0], dpi), scaled(facts.CLIENT_SIZE[1], dpi))
            # The program's window is the one at the client size for `dpi`.
            wid = self.desktop.wait_window(pid=process.pid, size=client, timeout=60)
            origin = list(self.desktop.geometry(wid)[:2])
            windows = [w for w in self.wine.read()["windows"]
                       if w["origin"] == origin and w["visible"]]
            self.assertEqual(len(windows), 1, f"windows of the program at {origin}")
            window = windows[0]
            self.assertEqual(tuple(window["client"]), client)

            expected = {("Button", scaled_rect(facts.FRAME, dpi)): "frame",
                        ("Static", scaled_rect(facts.LABEL, dpi)): "label",
                        ("msctls_trackbar32", scaled_rect(facts.SLIDER, dpi)): "slider",
                        ("Edit", scaled_rect(facts.TEXT, dpi)): "text box",
                        ("Edit", scaled_rect(facts.HIDDEN_TEXT, dpi)): "hidden text box"}
            for index in range(4):
                expected[("Button", scaled_rect(facts.option_rect(index), dpi))] = \
                    f"option {index}"
            found = {(c["class"], tuple(c["rect"])) for c in window["children"]}
            self.assertEqual(sorted(expected[key] for key in found & expected.keys()),
                             sorted(expected.values()),
                             f"children at {dpi} dpi: {sorted(found - expected.keys())}")
            self.assertEqual(len(window["children"]), len(expected))

            self.desktop.wait_idle(process.pid)
            self.desktop.client_shot(wid, os.path.join(SHOTS, f"windows-window-{dpi}dpi.png"))

            # The captions, measured in the controls' own font, in process.
            checked = subprocess.run(
                ["wine", DPI_TEST, "--gtest_filter=Resolution.TheWindowStartsLaidOut*"],
                env=dict(self.wine.env, MEMORY_TYPES_EXPECTED_DPI=str(dpi)),
                capture_output=True, text=True, timeout=120)
            self.assertEqual(checked.returncode, 0, checked.stdout[-3000:])
        finally:
            self.desktop.stop(process)


if __name__ == "__main__":
    verdict.main()
