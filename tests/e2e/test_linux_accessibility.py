"""The Linux program as a screen reader reads it, through AT-SPI.

The window is driven with xdotool, as a user would, and by an assistive
tool's action, and read back through the accessibility bus, the way a screen
reader reads it: the tree, the names and descriptions, and the events that
make a screen reader speak.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, wait_until  # noqa: E402
from window_checks import LinuxReading, WindowChecks  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")

# What a pupil hears each control called, written out here rather than read
# from the program.
TEXT_NAME = "Описание на четирите типа и задание на проекта"
SLIDER_NAME = "Дял на избрания тип, в проценти"
# The window, top to bottom: (role, name); the frame holds the four options.
READING_ORDER = [("label", facts.LABEL_CAPTION), ("panel", facts.FRAME_CAPTION),
                 ("slider", SLIDER_NAME), ("text", TEXT_NAME)]
# A developer's name for a control: Text1_0, Slider1_0, Frame1, ...
OBJECT_NAME = re.compile(r"^[A-Z][A-Za-z]*\d(_\d+)?$")


def percent(share):
    return f"{share}%"


def of_people(share):
    return f"{share}% от хората"


class EventLog:
    """AT-SPI events as a screen reader receives them, collected while the
    test pumps the main loop that delivers them. Each is recorded with its
    source's name and description as read when it is handled, as a screen
    reader reads them."""

    def __init__(self, pyatspi, kinds):
        from gi.repository import GLib
        self._context = GLib.MainContext.default()
        self._pyatspi = pyatspi
        self._kinds = kinds
        self.events = []
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self._record, kind)

    def close(self):
        for kind in self._kinds:
            self._pyatspi.Registry.deregisterEventListener(self._record, kind)

    def _record(self, event):
        try:
            self.events.append((event.type, event.source.getRoleName(), event.source.name,
                                event.source.description))
        except Exception:  # the source went away before it was read
            pass

    def pump(self):
        while self._context.iteration(False):
            pass

    def wait_for(self, predicate, what, timeout=30):
        def seen():
            self.pump()
            return any(predicate(event) for event in self.events)
        wait_until(seen, timeout=timeout, what=f"{what}; seen: {self.events}")


class ScreenReaderView(LinuxReading, WindowChecks, DesktopTestCase):
    accessibility = True

    def setUp(self):
        self.process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, self.process)
        self.wid = self.desktop.wait_window(pid=self.process.pid)
        self.app = self.reader.application(self.process.pid)
        self.desktop.activate(self.wid)

    def view(self):
        return self.reader.view(self.app)

    def window(self):
        self.app.clear_cache()
        windows = [child for child in self.app if child is not None]
        self.assertEqual(len(windows), 1, "one window")
        return windows[0]

    def options(self):
        return self.reader.descendants(self.app, "radio button")

    def slider(self):
        (slider,) = self.reader.descendants(self.app, "slider")
        return slider

    def click_option(self, index):
        self.pick(self.wid, index)

    def wait_for(self, predicate, what):
        """The view once `predicate` holds for it; fails with the last view seen."""
        seen = []

        def check():
            seen[:] = [self.view()]
            return predicate(seen[0])
        try:
            wait_until(check, timeout=30, what=what)
        except Exception:
            self.fail(f"{what}: {seen[0].__dict__ if seen else 'nothing read'}")
        return seen[0]

    def wait_shown(self, index, how):
        """Waits until option `index` is the one checked, the slider shows its
        share and only its description carries the share, as a screen reader
        reads them."""
        share = facts.SHARES[index]
        expected = [of_people(share) if i == index else "" for i in range(4)]

        def shown(view):
            if view.checked() != [index] or view.sliders[0].value != float(share):
                return False
            self.app.clear_cache()
            return ([option.description for option in self.options()] == expected
                    and self.slider().description == percent(share))
        self.wait_for(shown, f"{how}: option {index} checked, showing and describing {share}%")

    def wait_for_a_tick(self, log, share):
        """Returns once a tick has run since the call: the slider, set away
        from `share` through its value as an assistive tool may set it, is
        described twice, away and then back at `share`, which only a tick
        puts back. A tick that changes nothing shows nowhere else."""
        described = ("object:property-change:accessible-description", "slider", SLIDER_NAME)
        before = sum(event[:3] == described for event in log.events)
        self.slider().queryValue().currentValue = 0.0 if share else 100.0
        log.wait_for(lambda _: sum(event[:3] == described for event in log.events) >= before + 2,
                     f"the slider set away and a tick putting it back at {share}")

    def assert_share_announced(self, log, index, how):
        share = facts.SHARES[index]
        log.wait_for(lambda e: e == ("object:property-change:accessible-description",
                                     "radio button", facts.CAPTIONS[index], of_people(share)),
                     f"{how}: option {index}'s description changed to {of_people(share)}")

    def assert_described_before_focus(self, log, index, how):
        """The share reaches the button before the focus does, so that the
        announcement of the focus carries it."""
        caption = facts.CAPTIONS[index]
        log.wait_for(lambda e: e[0] == "focus:" and e[2] == caption,
                     f"{how}: the focus on option {index}")
        kinds = [e[0] for e in log.events if e[2] == caption]
        described = kinds.index("object:property-change:accessible-description")
        self.assertLess(described, kinds.index("focus:"), f"{how}: {log.events}")

    def listen(self, keys, focused):
        """The events from here on. The program sends only the kinds that a
        listener has registered for, as it learns of each registration in
        its own time: `keys`, which move the focus to the control named
        `focused`, show that it has learnt of the last kind registered, and
        so of every kind before it."""
        log = EventLog(self.reader.pyatspi, ["object:property-change:accessible-description",
                                             "object:state-changed:checked", "focus:"])
        self.addCleanup(log.close)
        self.desktop.key(*keys)
        log.wait_for(lambda e: e[0] == "focus:" and e[2] == focused,
                     f"the focus on {focused}, which shows the listener registered")
        log.events.clear()
        return log

    # ---- the tree --------------------------------------------------------

    def test_tree_reads_top_to_bottom_in_bulgarian(self):
        window = self.window()
        self.assertEqual(window.getRoleName(), "frame")
        self.assertEqual(window.name, facts.TITLE)
        self.assertEqual([(child.getRoleName(), child.name) for child in window], READING_ORDER,
                         "the window's children in reading order, the hidden box not among them")
        frame = window[1]
        self.assertEqual([(child.getRoleName(), child.name) for child in frame],
                         [("radio button", caption) for caption in facts.CAPTIONS])

        everything = self.reader.descendants(self.app)
        for accessible in everything:
            with self.subTest(role=accessible.getRoleName(), name=accessible.name):
                self.assertIsNone(OBJECT_NAME.match(accessible.name), "a developer's name")
                self.assertNotIn("Text1", accessible.name + accessible.description)
        texts = self.reader.descendants(self.app, "text")
        self.assertEqual([box.name for box in texts], [TEXT_NAME], "one text box: the shown one")
        self.assertFalse(self.reader.text(texts[0]).startswith(facts.HIDDEN_TEXT_START))

        # After the load: the first option selected, its share in its
        # description and in the slider's.
        self.assertEqual([o.description for o in self.options()], [of_people(10), "", "", ""])
        slider = self.slider()
        self.assertEqual((slider.queryValue().currentValue, slider.description), (10.0, "10%"))
        self.assertEqual(self.view().focused(), [TEXT_NAME])

    def test_text_box_reads_the_assignment(self):
        view = self.view()
        text = view.texts[TEXT_NAME]
        self.assertTrue(text.showing)
        lines = text.value.split("\n")
        # Each CR LF reads as one line break; the last line ends with one too.
        self.assertEqual(len(lines), facts.TEXT_LINES + 1)
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(text.value) + facts.TEXT_LINES, facts.TEXT_CHARACTERS)
        self.assertEqual(lines[3:7], facts.CAPTIONS)
        self.assertEqual(lines[8], facts.TEXT_LINE_9)
        self.assertTrue(lines[2].endswith(":"), lines[2])

    # ---- choosing a type, three ways ---------------------------------------

    def test_each_click_says_its_share_and_the_ticks_keep_it(self):
        log = self.listen(["Tab"], SLIDER_NAME)  # from the text box
        # Option 0 last, so that its 10 comes from the click and not from the load.
        for index in (1, 2, 3, 0):
            with self.subTest(option=index):
                log.events.clear()
                self.click_option(index)
                self.wait_shown(index, "a click")
                self.assert_share_announced(log, index, "a click")
                self.assert_described_before_focus(log, index, "a click")
                # After a tick it still reads the same.
                self.wait_for_a_tick(log, facts.SHARES[index])
                self.wait_shown(index, "after a tick")

    def test_each_click_shows_its_share_and_the_moved_slider_comes_back(self):
        self.check_each_click_and_the_ticks(self.process, self.wid)

    def test_arrow_keys_say_each_share_without_leaving_the_group(self):
        self.click_option(0)
        self.wait_shown(0, "a click")
        # To the text box and back to the option.
        log = self.listen(["Tab", "shift+Tab"], facts.CAPTIONS[0])
        # Down through the group and round past the end, then Up back round.
        for key, index in (("Down", 1), ("Down", 2), ("Right", 3), ("Down", 0), ("Up", 3),
                           ("Left", 2)):
            with self.subTest(key=key, option=index):
                log.events.clear()
                self.desktop.key(key)
                self.wait_shown(index, key)
                self.assertEqual(self.view().focused(), [facts.CAPTIONS[index]])
                self.assert_share_announced(log, index, key)
                self.assert_described_before_focus(log, index, key)

    def test_an_assistive_tools_action_selects_as_a_click(self):
        log = self.listen(["Tab"], SLIDER_NAME)  # from the text box
        for index in (2, 3, 1, 0):
            with self.subTest(option=index):
                action = self.options()[index].queryAction()
                names = [action.getName(i) for i in range(action.nActions)]
                self.assertIn("Toggle", names)
                log.events.clear()
                action.doAction(names.index("Toggle"))
                self.wait_shown(index, "an action")
                self.assert_share_announced(log, index, "an action")
                # The selected button takes the focus, as after a click.
                self.assert_described_before_focus(log, index, "an action")
        # The selected button's action again is a repeated click: nothing changes.
        action = self.options()[0].queryAction()
        action.doAction(0)
        # What the action would change has shown by the tick after it.
        self.wait_for_a_tick(log, facts.SHARES[0])
        self.wait_shown(0, "the action again")

    def test_tab_goes_text_slider_selected_option_and_back(self):
        self.click_option(2)
        self.wait_for(lambda v: v.checked() == [2], "option 2 checked")
        self.desktop.key("Tab")  # from the clicked option back to the text box
        expected = [TEXT_NAME, SLIDER_NAME, facts.CAPTIONS[2], TEXT_NAME, SLIDER_NAME]
        self.wait_for(lambda v: v.focused() == [expected[0]], "the focus in the text box")
        for name in expected[1:]:
            self.desktop.key("Tab")
            self.wait_for(lambda v: v.focused() == [name], f"Tab to {name}")
        for name in reversed(expected[:-1]):
            self.desktop.key("shift+Tab")
            self.wait_for(lambda v: v.focused() == [name], f"Shift+Tab back to {name}")

    def test_slider_describes_its_value_in_percent_as_it_moves(self):
        self.click_option(3)
        self.wait_shown(3, "a click")
        log = self.listen(["Tab", "Tab"], SLIDER_NAME)  # option, text box, slider
        # The user's key moves it and the next tick brings it back to the
        # share: two changes of its description. (An event's source is read
        # when the event is handled here, so the words seen are the latest.)
        described = ("object:property-change:accessible-description", "slider", SLIDER_NAME)
        self.desktop.key("Left")
        log.wait_for(lambda e: sum(x[:3] == described for x in log.events) >= 2,
                     "the slider described twice")
        wait_until(lambda: self.slider().queryValue().currentValue == 45.0, timeout=30,
                   what="the slider back at 45")
        self.app.clear_cache()
        self.assertEqual(self.slider().description, percent(45))

if __name__ == "__main__":
    verdict.main()
