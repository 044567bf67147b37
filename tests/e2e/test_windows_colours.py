"""The real Windows program under Wine with dark system colours.

The prefix is this suite's own, so that no other suite meets its colours:
they are set in its registry (HKCU\\Control Panel\\Colors), which every Wine
program reads when it starts. Every text must read at 4.5 : 1 or more on what
is behind it, measured on a screenshot, while the layout's own backgrounds
stay as they are and the text box takes the system's colours.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contrast  # noqa: E402
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import WineSettingsTestCase  # noqa: E402
from window_checks import painted_shot  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types.exe")
INSPECT = os.environ.get("MEMORY_TYPES_WINDOW_READER", "window_reader.exe")
PREFIX = os.environ.get("MEMORY_TYPES_COLOURS_WINEPREFIX",
                        os.path.join(os.getcwd(), "wineprefix-colours"))
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
COLOURS = r"HKCU\Control Panel\Colors"
# A dark scheme of the kind a user picks: light text on dark faces.
DARK = {"ButtonFace": (45, 45, 48), "ButtonText": (240, 240, 240),
        "ButtonShadow": (20, 20, 20), "ButtonDkShadow": (0, 0, 0),
        "ButtonLight": (60, 60, 60), "ButtonHilight": (80, 80, 80),
        "Window": (30, 30, 30), "WindowText": (240, 240, 240), "Scrollbar": (60, 60, 60)}


class WindowsDarkColours(WineSettingsTestCase):
    prefix = PREFIX
    inspector = INSPECT

    @classmethod
    def restore_settings(cls):
        for name in DARK:
            cls.wine.reg("delete", COLOURS, "/v", name, "/f")

    def test_every_text_reads_and_the_layouts_backgrounds_stay(self):
        for name, rgb in DARK.items():
            self.wine.reg("add", COLOURS, "/v", name, "/t", "REG_SZ", "/d", " ".join(map(str, rgb)),
                     "/f")
        self.wine.wait_server_ended()  # the next program starts with them
        process = self.wine.start(PROGRAM)
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid, size=facts.CLIENT_SIZE, timeout=60)
        system = self.wine.read()["colours"]
        if tuple(system["window"]) != DARK["Window"]:
            self.skipTest(f"the prefix's colours did not reach Wine: its window colour is "
                          f"{system['window']}")
        probes = facts.colour_probes(text_background=DARK["Window"],
                                     slider_background=DARK["ButtonFace"])
        shot = painted_shot(self.desktop, wid, probes,
                            os.path.join(SHOTS, "windows-dark-colours.png"))

        measured = contrast.text_contrasts(shot)
        print("\nunder dark system colours:\n" + contrast.report(measured), flush=True)
        for what, background, text, value in measured:
            with self.subTest(what):
                self.assertGreaterEqual(value, contrast.TEXT_MINIMUM,
                                        f"text {text} on {background}")
        for what, where, rgb in probes:
            with self.subTest(what):
                self.assertEqual(tuple(shot.getpixel(where)[:3]), tuple(rgb), f"at {where}")


if __name__ == "__main__":
    verdict.main()
