"""What a real screen reader says: Orca, with its speech read from its debug
log as it is written, while the program is used from the keyboard and the
mouse.

Orca speaks its own words (roles, states) in the desktop's language, here
the C locale's English; the program's own words are Bulgarian. The suite
checks the phrases a pupil must hear, in order; whatever Orca adds between
them of its own accord (an echoed key, a repeated name) is left alone.

Orca is started without --replace, which would kill every other Orca of
the user on the machine, and only while this suite holds a lock of the
machine's, so that no two of these suites ever run at once, whoever starts
them.
"""

import collections
import errno
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, HarnessError, wait_until  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
LOCK = os.environ.get("MEMORY_TYPES_ORCA_LOCK", "/tmp/memory-types-orca.lock")
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\{")
# Orca's focus moved to an object without a word: what it does when a mouse
# press lands on an object that is focused by the time Orca looks at it.
SILENT_FOCUS = re.compile(
    r"ORCA: Changing locusOfFocus from .* to \[[a-z ]+ \| (.*)\]\. Notify: False")

TEXT_NAME = "Описание на четирите типа и задание на проекта"
SLIDER_NAME = "Дял на избрания тип, в проценти"
TITLE = re.compile(re.escape(facts.TITLE) + r" frame\.")

# Generous limits: only a screen reader or a program that is stuck reaches them.
LOCK_WAIT = 240
SPEECH_WAIT = 30


def option_said(index):
    """What Orca says when option `index` becomes the selected, focused one."""
    return [f"{facts.FRAME_CAPTION}.", f"{facts.CAPTIONS[index]}.", "selected radio button",
            f"{facts.SHARES[index]}% от хората."]


def where_am_i_said(index):
    """What Orca's where am I (KP_Enter) says of option `index`, selected and focused."""
    return [f"{facts.FRAME_CAPTION}.", f"{facts.CAPTIONS[index]} radio button.", "selected.",
            f"{facts.SHARES[index]}% от хората."]


def other_orcas():
    """Pids of the Orcas of this user that run on the machine; Orca's own
    launcher refuses to start beside one."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
                           text=True).stdout
    return [int(pid) for pid in found.split()]


class Silently:
    """Orca's focus moved to the object named `name` without a word."""

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        return f"Silently({self.name!r})"


def matches(expected, heard):
    if isinstance(expected, Silently):
        return isinstance(heard, Silently) and heard.name == expected.name
    if isinstance(heard, Silently):
        return False
    return expected.fullmatch(heard) if isinstance(expected, re.Pattern) else expected == heard


class Speech:
    """Orca's utterances as it logs them. Its debug log goes to a terminal,
    for which Python flushes every line, so each utterance arrives as it is
    spoken and not in blocks of the file's buffer."""

    def __init__(self, copy=None):
        self._master, self._slave = os.openpty()
        tty.setraw(self._slave)  # no echo, and the lines' ends as written
        self.path = os.ttyname(self._slave)
        self.said = []
        self._heard = 0  # utterances already matched by a step
        self._copy = open(copy, "wb", buffering=0) if copy else None
        self._last_lines = collections.deque(maxlen=40)  # for a failure's message
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError as error:
                if error.errno != errno.EIO:  # EIO: every writer has closed it
                    raise
                chunk = b""
            if not chunk:
                break
            if self._copy:
                self._copy.write(chunk)
            *lines, pending = (pending + chunk).split(b"\n")
            heard = []
            for line in lines:
                line = line.decode("utf-8", errors="replace")
                if spoken := SPOKEN.search(line):
                    heard.append(spoken.group(1))
                elif silent := SILENT_FOCUS.search(line):
                    heard.append(Silently(silent.group(1)))
            with self._changed:
                self._last_lines.extend(lines)
                if heard:
                    self.said += heard
                    self._changed.notify_all()

    def close(self):
        os.close(self._slave)  # the reader ends at EIO, once Orca has closed it too
        self._reader.join(timeout=5)
        os.close(self._master)
        if self._copy:
            self._copy.close()

    def wait_for(self, phrases, what, otherwise=None):
        """Waits until Orca has said `phrases` (strings, or patterns said in
        full) in this order after what earlier steps heard, other words
        between them allowed; or, where given, has done `otherwise` (the
        same, or Silently). Returns the one of the two that it did."""
        def heard(expected):
            position = self._heard
            for phrase in expected:
                while position < len(self.said) and not matches(phrase, self.said[position]):
                    position += 1
                if position == len(self.said):
                    return None
                position += 1
            return position
        deadline = time.monotonic() + SPEECH_WAIT
        choices = [phrases] + ([otherwise] if otherwise else [])
        with self._changed:
            while True:
                done = [(end, choice) for choice in choices if (end := heard(choice)) is not None]
                if done:
                    self._heard, choice = min(done, key=lambda found: found[0])
                    return choice
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(
                        f"Orca did not say, {what}, {phrases!r}"
                        + (f" (nor did {otherwise!r})" if otherwise else "")
                        + f"; since the step before it said {self.said[self._heard:]!r}; the "
                        "last lines of its log:\n" + "\n".join(
                            line.decode("utf-8", errors="replace")[:300]
                            for line in self._last_lines))
                self._changed.wait(left)


class OrcaSpeech(DesktopTestCase):
    accessibility = True

    @classmethod
    def setUpClass(cls):
        cls.hold_lock()
        super().setUpClass()

    @classmethod
    def hold_lock(cls):
        handle = os.open(LOCK, os.O_RDWR | os.O_CREAT, 0o666)
        cls.addClassCleanup(os.close, handle)  # closing it lets go of the lock

        def taken():
            try:
                fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return True
            except BlockingIOError:
                return False
        if not taken():
            print(f"\nwaiting for another Orca suite to let go of {LOCK}", flush=True)
            wait_until(taken, timeout=LOCK_WAIT, interval=0.5, what=f"the lock {LOCK}")

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="memory-types-orca-")
        self.addCleanup(shutil.rmtree, self.home, True)
        env = {"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
               "GSETTINGS_BACKEND": "memory"}
        os.makedirs(env["XDG_CONFIG_HOME"])
        try:
            wait_until(lambda: not other_orcas(), timeout=LOCK_WAIT, interval=0.5,
                       what="no other Orca of this user")
        except HarnessError:
            self.fail(f"another Orca of this user runs on the machine: {other_orcas()}")
        self.speech = Speech(os.environ.get("MEMORY_TYPES_ORCA_DEBUG_LOG"))
        self.addCleanup(self.speech.close)
        self.orca = self.desktop.start(["orca", "--debug-file", self.speech.path], env=env)
        self.addCleanup(self.desktop.stop, self.orca)

    def view(self):
        return self.reader.view(self.reader.application(self.process.pid))

    def step(self, act, phrases, what, taken=None, otherwise=None):
        """Does `act`, sees in the accessibility tree that the window took it
        where `taken` (a test of the tree and what it means) says how, so that
        a failure tells a lost input from a silent screen reader, and waits
        until Orca has said `phrases`."""
        act()
        if taken is not None:
            holds, meaning = taken
            seen = []

            def took():
                seen[:] = [self.view()]
                return holds(seen[0])
            try:
                wait_until(took, timeout=10, what=meaning)
            except HarnessError:
                self.fail(f"the window did not take the input {what}: not {meaning}; checked "
                          f"{seen[0].checked()}, slider {seen[0].sliders[0].value}, focused "
                          f"{seen[0].focused()}; Orca said {self.speech.said[-8:]!r}")
        return self.speech.wait_for(phrases, what, otherwise)

    def click_option(self, index):
        x, y, _, _ = self.desktop.geometry(self.wid)
        cx, cy = facts.centre(facts.option_rect(index))
        self.desktop.click(x + cx, y + cy)

    def test_start_tab_arrow_keys_and_clicks(self):
        self.speech.wait_for(["Screen reader on."], "on its start")
        self.process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, self.process)
        self.wid = self.desktop.wait_window(pid=self.process.pid)
        # The window manager activates the window as it maps it, which can
        # be before the program's accessibility bridge is on the bus, and
        # then Orca hears of no active window. Once the program is in the
        # tree, the window is activated afresh from another one.
        self.reader.application(self.process.pid)
        elsewhere = self.desktop.start(["xmessage", "-name", "elsewhere", "another window"])
        self.addCleanup(self.desktop.stop, elsewhere)
        self.desktop.activate(self.desktop.wait_window(name="elsewhere"))
        self.step(lambda: self.desktop.activate(self.wid),
                  [TITLE, f"{TEXT_NAME} read only text.",
                   "Хората се различават по бързината, с която възприемат."],
                  "when the window came up")

        def focused(name):
            return lambda view: name in view.focused(), f"{name} focused"

        def selected(index):
            return (lambda view: view.checked() == [index] and
                    view.sliders[0].value == facts.SHARES[index],
                    f"option {index} checked and the slider at {facts.SHARES[index]}")
        self.step(lambda: self.desktop.key("Tab"), [f"{SLIDER_NAME} slider 10.", "10%"],
                  "after Tab from the text box", focused(SLIDER_NAME))
        self.step(lambda: self.desktop.key("Tab"),
                  [f"{facts.FRAME_CAPTION} panel."] + option_said(0),
                  "after Tab from the slider", focused(facts.CAPTIONS[0]))
        for key, index in (("Down", 1), ("Down", 2), ("Down", 3), ("Down", 0), ("Up", 3)):
            self.step(lambda key=key: self.desktop.key(key), option_said(index),
                      f"after {key} to option {index}", selected(index))
        for index in (2, 1):
            # Orca looks at a mouse press when it comes to it in its queue. If
            # the option under the pointer is focused by then, the program
            # having taken the press first, Orca moves its focus there without
            # a word and says nothing of the focus that follows: it takes the
            # press for the user's own look at the object. Which of the two
            # comes first is Orca's timing (idle, it mostly comes first), and
            # the window being inactive before the click does not change it.
            # Silence is not enough then: Orca's focus must be on that option,
            # and where am I, the pupil's question, must give its words.
            self.desktop.wait_idle(self.orca.pid)
            heard = self.step(lambda index=index: self.click_option(index), option_said(index),
                              f"after a click on option {index}", selected(index),
                              otherwise=[Silently(facts.CAPTIONS[index])])
            if heard != option_said(index):
                print(f"\nthe click on option {index}: Orca moved there on the press, silently; "
                      "where am I asked", flush=True)
                self.desktop.wait_idle(self.orca.pid)
                self.step(lambda: self.desktop.key("KP_Enter"), where_am_i_said(index),
                          f"after where am I on option {index}, clicked")



if __name__ == "__main__":
    verdict.main()
