"""The Linux program as a screen reader reads it, through AT-SPI.

The window is driven with xdotool, as a user would, and read back through the
accessibility bus, the way a screen reader reads it.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, wait_until  # noqa: E402
from window_checks import ScreenReaderReading, WindowChecks  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")


class ScreenReaderView(ScreenReaderReading, WindowChecks, DesktopTestCase):
    accessibility = True

    def setUp(self):
        self.process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, self.process)
        self.wid = self.desktop.wait_window(pid=self.process.pid)
        self.app = self.reader.application(self.process.pid)
        self.desktop.activate(self.wid)

    def view(self):
        return self.reader.view(self.app)

    def wait_for(self, predicate, what):
        """The view once `predicate` holds for it; fails with the last view seen."""
        seen = []

        def check():
            seen[:] = [self.view()]
            return predicate(seen[0])
        try:
            wait_until(check, timeout=3, what=what)
        except Exception:
            self.fail(f"{what}: {seen[0].__dict__ if seen else 'nothing read'}")
        return seen[0]

    def test_tree_after_load(self):
        view = self.view()
        self.assertEqual([option.name for option in view.options], facts.CAPTIONS,
                         "the option buttons, in the order a screen reader reads them")
        self.assertEqual(view.checked(), [0])
        self.assertTrue(all(option.showing for option in view.options))
        self.assertEqual([(s.name, s.value) for s in view.sliders], [("Slider1_0", 10.0)])
        self.assertEqual(view.labels, [facts.LABEL_CAPTION])
        self.assertEqual(view.panels, [facts.FRAME_CAPTION])

        text = view.texts["Text1_0"]
        self.assertTrue(text.showing)
        lines = text.value.split("\n")
        # Each CR LF reads as one line break; the last line ends with one too.
        self.assertEqual(len(lines), facts.TEXT_LINES + 1)
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(text.value) + facts.TEXT_LINES, facts.TEXT_CHARACTERS)
        self.assertEqual(lines[3:7], facts.CAPTIONS)
        self.assertEqual(lines[8], facts.TEXT_LINE_9)
        self.assertTrue(lines[2].endswith(":"), lines[2])

        hidden = view.texts.get("Text1_1")
        self.assertTrue(hidden is None or not hidden.showing, hidden)
        self.assertEqual(view.focused(), ["Text1_0"])

    def test_each_click_shows_its_share_and_the_ticks_keep_it(self):
        self.check_each_click_and_the_ticks(self.process, self.wid)

    def test_tab_goes_text_slider_selected_option_and_back(self):
        self.pick(self.wid, 2)
        self.wait_for(lambda v: v.checked() == [2], "option 2 checked")
        self.desktop.key("Tab")  # from the clicked option back to the text box
        expected = ["Text1_0", "Slider1_0", facts.CAPTIONS[2], "Text1_0", "Slider1_0"]
        self.wait_for(lambda v: v.focused() == [expected[0]], "the focus in Text1_0")
        for name in expected[1:]:
            self.desktop.key("Tab")
            self.wait_for(lambda v: v.focused() == [name], f"Tab to {name}")
        for name in reversed(expected[:-1]):
            self.desktop.key("shift+Tab")
            self.wait_for(lambda v: v.focused() == [name], f"Shift+Tab back to {name}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
