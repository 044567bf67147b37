"""What a real screen reader says: Orca, with its speech written to its debug
log, while the program is used from the keyboard and the mouse.

Orca speaks its own words (roles, states) in the desktop's language, here
the C locale's English; the program's own words are Bulgarian.
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\{")

TEXT_NAME = "Описание на четирите типа и задание на проекта"
SLIDER_NAME = "Дял на избрания тип, в проценти"
TITLE = "the window's title frame."


def option_said(index):
    """What Orca says when option `index` becomes the selected, focused one."""
    return [f"{facts.FRAME_CAPTION}.", f"{facts.CAPTIONS[index]}.", "selected radio button",
            f"{facts.SHARES[index]}% от хората."]


class OrcaSpeech(DesktopTestCase):
    accessibility = True

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="memory-types-orca-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.log = os.path.join(self.home, "orca.out")
        env = {"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
               "GSETTINGS_BACKEND": "memory"}
        os.makedirs(env["XDG_CONFIG_HOME"])
        self.orca = self.desktop.start(["orca", "--replace", "--debug", "--debug-file", self.log],
                                       env=env)
        self.addCleanup(self.desktop.stop, self.orca)

    def said(self):
        """Everything Orca said, once it has ended: it writes its log in
        blocks, so the log is whole only then."""
        self.desktop.stop(self.orca)
        with open(self.log, errors="replace") as log:
            return SPOKEN.findall(log.read())

    def point_and_click(self, x, y):
        # The pointer comes to rest on the button before it presses, as a
        # hand's does: a press that arrives with the pointer's first move
        # into the window is at times taken before the window knows it is
        # under the pointer.
        self.desktop.run(["xdotool", "mousemove", "--sync", str(x), str(y)])
        time.sleep(0.3)
        self.desktop.run(["xdotool", "click", "1"])

    def test_start_tab_arrow_keys_and_clicks(self):
        time.sleep(5)  # Orca's start
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid)
        self.desktop.activate(wid)
        # On start: the window, then the focused text box and its first line.
        expected = ["Screen reader on.", TITLE, f"{TEXT_NAME} read only text.",
                    "Хората се различават по бързината, с която възприемат."]
        acts = [(lambda: self.desktop.key("Tab"), [f"{SLIDER_NAME} slider 10.", "10%"]),
                (lambda: self.desktop.key("Tab"),
                 [f"{facts.FRAME_CAPTION} panel."] + option_said(0))]
        for key, index in (("Down", 1), ("Down", 2), ("Down", 3), ("Down", 0), ("Up", 3)):
            acts.append((lambda key=key: self.desktop.key(key), option_said(index)))
        x, y, _, _ = self.desktop.geometry(wid)
        for index in (2, 1):
            cx, cy = facts.centre(facts.option_rect(index))
            acts.append((lambda cx=cx, cy=cy: self.point_and_click(x + cx, y + cy),
                         option_said(index)))
        time.sleep(3)  # what Orca says on start
        for act, words in acts:
            act()
            expected += words
            time.sleep(2)
        # Orca echoes the Tab key now and then, depending on its timing.
        said = [line for line in self.said() if line != "tab "]
        title = said[1] if len(said) > 1 else ""
        self.assertTrue(title.startswith("www.") and title.endswith(f"{facts.TITLE_END} frame."),
                        title)
        said[1:2] = [TITLE]
        self.maxDiff = None
        self.assertEqual(said, expected + ["Screen reader off."])


if __name__ == "__main__":
    unittest.main(verbosity=2)
