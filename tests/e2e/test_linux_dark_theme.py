"""The real Linux program under a dark desktop theme: GTK's Adwaita dark,
which Qt's GTK platform theme (qt6-gtk-platformtheme) hands to the window.

Every text must read at 4.5 : 1 or more on what is behind it, measured on a
screenshot, while the layout's own backgrounds stay as they are.
"""

import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contrast  # noqa: E402
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, HarnessError, wait_until  # noqa: E402
from window_checks import colour_at  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
DARK = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}
# The plug-in that QT_QPA_PLATFORMTHEME=gtk3 loads, from qt6-gtk-platformtheme.
THEME_PLUGIN = "/usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"


def text_box_background(shot):
    x, y, _, _ = facts.TEXT
    return colour_at(shot, (x + 3, y + 60))


class LinuxDarkTheme(DesktopTestCase):

    def test_every_text_reads_and_the_layouts_backgrounds_stay(self):
        env = dict(self.desktop.env, **DARK)
        process = self.desktop.start([PROGRAM], env=env)
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid)
        wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                   what="the window at its size")
        # The text box keeps the theme's own colours: dark once the theme
        # has reached the window, and once the window has painted (a window
        # not yet drawn is all black, the text box too).
        shots = []

        def themed():
            shots[:] = [self.desktop.client_shot(wid)]
            painted = len(shots[0].getcolors(1 << 16) or ()) > 2
            return painted and contrast.luminance(text_box_background(shots[0])) < 0.1
        try:
            wait_until(themed, timeout=30, what="the text box in the dark theme's colours")
        except HarnessError:
            background = text_box_background(shots[0])
            if not glob.glob(THEME_PLUGIN):
                self.skipTest(f"no GTK platform theme for Qt ({THEME_PLUGIN}): is "
                              f"qt6-gtk-platformtheme installed?")
            self.fail(f"the dark theme did not reach the window: its text box stays "
                      f"{background}, with Qt's GTK platform theme installed")
        os.makedirs(SHOTS, exist_ok=True)
        shots[0].save(os.path.join(SHOTS, "linux-dark-theme.png"))

        measured = contrast.text_contrasts(shots[0])
        print("\nunder GTK's Adwaita dark:\n" + contrast.report(measured), flush=True)
        for what, background, text, value in measured:
            with self.subTest(what):
                self.assertGreaterEqual(value, contrast.TEXT_MINIMUM,
                                        f"text {text} on {background}")
        for what, where, rgb in facts.colour_probes(
                text_background=text_box_background(shots[0])):
            if what.startswith("slider"):
                continue  # the theme's own, drawn by the style
            with self.subTest(what):
                self.assertEqual(colour_at(shots[0], where), tuple(rgb), f"at {where}")


if __name__ == "__main__":
    verdict.main()
