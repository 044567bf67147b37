"""What the window must do on either build, written once.

A suite mixes `WindowLook` (the looks and the frame) or `WindowChecks` (all
of it) into a DesktopTestCase. `WindowChecks` is abstract: a suite must say
how its build's window is started, read and followed:

    start() -> (process, wid)   the program started and its window mapped
    state(process, wid) -> State  what the window shows now
    thumb_point(wid) -> (x, y)  the slider's thumb, in client coordinates
    settle(process)             waits until the program has worked off its input
    check_drawn(wid, share)     that the slider is drawn at `share` too
    check_nothing_left(process) after one program has ended
    check_all_ended()           after every program of a test has ended
"""

import abc
import contextlib
import os
import random
import tempfile
import time

import window_facts as facts
from harness import HarnessError, frame_edge_drags, processes, slider_thumb, wait_until
from random_input import burst

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")


class State:
    """What a window shows: the indexes of its checked options, the slider's
    position and its texts (in whatever form its reader gives them)."""

    def __init__(self, checked, slider, texts):
        self.checked, self.slider, self.texts = checked, slider, texts

    def shows(self, index):
        return self.checked == [index] and self.slider == facts.SHARES[index]

    def consistent(self):
        return len(self.checked) == 1 and self.slider == facts.SHARES[self.checked[0]]

    def __repr__(self):
        return f"State(checked={self.checked}, slider={self.slider})"


def colour_at(shot, where):
    """The colour of the shot's pixel, as red, green, blue. The desktop runs
    at 24 bits a pixel, so what a window fills with is what the shot holds:
    the checks compare colours exactly."""
    return tuple(shot.getpixel(where)[:3])


def painted_shot(desktop, wid, probes, path=None, timeout=30):
    """A shot of the client area once it shows every colour of `probes`
    (saved at `path`), or the last one taken if it does not in time."""
    shots = []

    def painted():
        shots[:] = [desktop.client_shot(wid)]
        return all(colour_at(shots[0], where) == tuple(rgb) for _, where, rgb in probes)
    try:
        wait_until(painted, timeout=timeout, interval=0.1, what="the window painted")
    except HarnessError:
        pass  # the caller's checks say what differs
    if path:
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        shots[0].save(path)
    return shots[0]


class WindowLook:
    """The window's colours and its frame, which need no reading of its state."""

    # ---- helpers -------------------------------------------------------------

    def point(self, wid, client_point):
        x, y, _, _ = self.desktop.geometry(wid)
        return x + client_point[0], y + client_point[1]

    def pick(self, wid, index):
        self.desktop.activate(wid)
        self.desktop.click(*self.point(wid, facts.centre(facts.option_rect(index))))

    def move_slider_away(self, wid):
        """As the user would: a click on the channel right of the thumb, which
        also gives the slider the focus, and End, which puts it at 100."""
        x, y, w, h = facts.SLIDER
        self.desktop.click(*self.point(wid, (x + w - 6, y + h // 2)))
        # Not Desktop.key: it clears the modifiers that random input may have
        # left down and presses them again afterwards.
        self.desktop.batch([["key", "End"]])

    @contextlib.contextmanager
    def evidence_kept(self, what):
        """On a failure inside, keeps what the screen showed and which
        windows were on it, top last, and which had the focus."""
        try:
            yield
        except BaseException:
            folder = os.environ.get("MEMORY_TYPES_SHOTS", tempfile.gettempdir())
            os.makedirs(folder, exist_ok=True)
            shot = os.path.join(folder, f"{type(self).__name__}-{self._testMethodName}-{what}.png")
            self.desktop.screenshot(shot)
            stack = self.desktop.run(["xwininfo", "-root", "-children"], check=False)
            focus = self.desktop.run(["xdotool", "getwindowfocus", "getwindowname"], check=False)
            print(f"\n{what} failed; the screen: {shot}\nthe focus: {focus.strip()}\n{stack}",
                  flush=True)
            raise

    # ---- the checks ----------------------------------------------------------

    def check_colours(self, wid, probes, path=None):
        """Each control shows its colour at its place."""
        shot = painted_shot(self.desktop, wid, probes, path)
        for what, where, rgb in probes:
            with self.subTest(what):
                self.assertEqual(colour_at(shot, where), tuple(rgb), f"at {where}")

    def check_frame_drags_leave_the_size(self, wid, also=lambda: None):
        """Drags on the frame's right edge, bottom edge and corner leave the
        window at its size (and whatever `also` checks). The same drag, made
        on a window that may be resized after each on ours, grows it: the
        window manager, which takes one drag after the other, has dealt with
        the drag on ours by then."""
        other = self.desktop.start(["xmessage", "-name", "resizable", "a window to resize"])
        self.addCleanup(self.desktop.stop, other)
        resizable = self.desktop.wait_window(name="resizable")
        # A window the manager has not framed yet, or a manager still busy
        # with the maps, takes a drag on the frame for one on the desktop.
        self.desktop.wait_framed(wid, resizable)

        def area(geometry):
            return geometry[2] * geometry[3]
        for name in ("right edge", "bottom edge", "corner"):
            with self.subTest(name):
                ours, theirs = self.desktop.geometry(wid), self.desktop.geometry(resizable)
                self.desktop.activate(wid)
                self.desktop.drag(*frame_edge_drags(ours)[name])
                self.desktop.activate(resizable)
                self.desktop.drag(*frame_edge_drags(theirs)[name])
                try:
                    wait_until(lambda: area(self.desktop.geometry(resizable)) > area(theirs),
                               timeout=30, what=f"the resizable window grown by its {name}")
                except HarnessError:
                    self.fail(f"the window manager took no drag on the {name} of a window that "
                              f"may be resized ({theirs}, then "
                              f"{self.desktop.geometry(resizable)}): the drag on ours proves "
                              "nothing")
                self.assertEqual(self.desktop.geometry(wid)[2:], facts.CLIENT_SIZE)
                also()


class WindowChecks(WindowLook, abc.ABC):
    """Everything the window must do; the suite says how its build's window
    is started, read and followed."""

    @abc.abstractmethod
    def start(self):
        """The program started: (process, wid)."""

    @abc.abstractmethod
    def state(self, process, wid):
        """What the window shows now: a State."""

    @abc.abstractmethod
    def thumb_point(self, wid):
        """The slider's thumb, in client coordinates."""

    @abc.abstractmethod
    def settle(self, process):
        """Waits until the program has worked off the input sent to it."""

    @abc.abstractmethod
    def check_drawn(self, wid, share):
        """Checks that the slider is drawn at `share`, not only reported there."""

    @abc.abstractmethod
    def check_nothing_left(self, process):
        """Checks that nothing of `process`, which has ended, is left."""

    @abc.abstractmethod
    def check_all_ended(self):
        """Checks that nothing of any program of the test is left."""

    def wait_state(self, process, wid, holds, what, timeout=30):
        """The window's state once `holds` is true of it; fails with the last
        state read when it is not within `timeout` seconds."""
        seen = []

        def check():
            seen[:] = [self.state(process, wid)]
            return holds(seen[0])
        try:
            wait_until(check, timeout=timeout, what=what)
        except HarnessError:
            self.fail(f"{what}: {seen[0] if seen else 'nothing read'}")
        return seen[0]

    def wait_shows(self, process, wid, index, when=""):
        return self.wait_state(process, wid, lambda state: state.shows(index),
                             f"option {index} checked and the slider at its share{when}")

    def check_each_click_and_the_ticks(self, process, wid):
        """Each click shows its share; the slider moved away is back on it at
        the next tick."""
        # Option 0 last, so that its 10 comes from the click and not from the load.
        for index in (1, 2, 3, 0):
            with self.subTest(option=index):
                self.pick(wid, index)
                self.wait_shows(process, wid, index)
                self.check_drawn(wid, facts.SHARES[index])
                self.move_slider_away(wid)
                self.wait_shows(process, wid, index, ", put back by the tick")
                self.check_drawn(wid, facts.SHARES[index])

    def check_random_bursts(self, process, wid, keys, seed, bursts, events, budget, chunk=400):
        """Bursts of random input; after each, once the program has worked off
        its input and the next tick has come, exactly one option is checked,
        the slider stands at its share, every text is as it was and the
        process lives."""
        print(f"\nrandom bursts: seed {seed}, {bursts} bursts of {events} events "
              f"(MEMORY_TYPES_SEED={seed} sends the same input again)", flush=True)
        rng = random.Random(seed)
        before = self.state(process, wid)
        self.assertEqual(before.checked, [0])
        began = time.monotonic()
        for number in range(1, bursts + 1):
            started = time.monotonic()
            if number > 1 and started - began > budget:
                print(f"time budget of {budget:.0f} s used: {number - 1} bursts run", flush=True)
                break
            self.desktop.activate(wid)
            x, y, _, _ = self.desktop.geometry(wid)
            commands = burst(rng, (x, y), events, keys)
            for first in range(0, len(commands), chunk):
                self.desktop.batch(commands[first:first + chunk])
                self.assertIsNone(process.poll(), f"the program ended during burst {number}")
            # Let go of everything and close a menu if one is open; once that
            # is done, the slider away from the share, so that only the tick
            # can put it back.
            self.desktop.batch([["mouseup", 1], ["key", "Escape"], ["key", "Escape"]])
            sent = time.monotonic()
            self.settle(process)
            settled = time.monotonic()
            self.move_slider_away(wid)
            moved = time.monotonic()
            with self.subTest(burst=number), self.evidence_kept(f"burst-{number}"):
                self.assertIsNone(process.poll(), "the program ended")
                self.assertEqual(self.desktop.geometry(wid)[2:], facts.CLIENT_SIZE)
                # A generous limit for a loaded machine: a stuck window fails
                # it all the same.
                seen = []  # each reading of the window, and when

                def consistent_state(state):
                    seen.append((time.monotonic() - moved, state))
                    return state.consistent()
                state = self.wait_state(process, wid, consistent_state,
                                      "one option checked and the slider at its share",
                                      timeout=30)
                consistent = time.monotonic()
                if len(seen) > 2:
                    print("  what the window showed: " + ", ".join(
                        f"{state!r} at {at:.2f} s" for at, state in seen), flush=True)
                self.assertEqual(state.texts, before.texts)
                self.check_drawn(wid, state.slider)
                # How far the desktop and the program were behind the input.
                print(f"burst {number}: {len(commands)} commands sent in {sent - started:.1f} s, "
                      f"worked off {settled - sent:.1f} s later, consistent "
                      f"{consistent - moved:.2f} s after the slider was moved away; "
                      f"option {state.checked[0]} checked", flush=True)

    def check_closing_at_any_moment(self):
        """Closing ends the program, whatever it is doing."""
        def right_after_start(wid):
            pass

        def during_a_drag_of_the_slider(wid):
            x, y = self.point(wid, self.thumb_point(wid))
            self.desktop.run(["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1",
                              "mousemove", "--sync", str(x + 100), str(y)])
            self.addCleanup(self.desktop.run, ["xdotool", "mouseup", "1"])

        def right_after_a_click(wid):
            self.desktop.run(["xdotool", "mousemove", "--sync",
                              *map(str, self.point(wid, facts.centre(facts.option_rect(3)))),
                              "mousedown", "1", "mouseup", "1"])

        def right_after_keys(wid):
            self.desktop.key("Tab", "Right", "Right")

        for moment in (right_after_start, during_a_drag_of_the_slider, right_after_a_click,
                       right_after_keys):
            with self.subTest(moment.__name__):
                process, wid = self.start()
                moment(wid)
                self.assert_closes(process, wid)
                self.check_nothing_left(process)
        self.check_all_ended()

    def check_two_copies(self):
        """Two copies side by side keep their own selection, and closing one
        leaves the other running."""
        first, first_wid = self.start()
        second, second_wid = self.start()
        self.desktop.run(["xdotool", "windowmove", "--sync", str(first_wid), "20", "60"])
        self.desktop.run(["xdotool", "windowmove", "--sync", str(second_wid), "600", "60"])
        wait_until(lambda: self.desktop.geometry(second_wid)[0] >= 600, timeout=30,
                   what="the second window moved")

        self.pick(first_wid, 3)
        self.pick(second_wid, 1)
        self.wait_shows(first, first_wid, 3, " in the first copy")
        self.wait_shows(second, second_wid, 1, " in the second copy")
        self.pick(first_wid, 2)
        self.wait_shows(first, first_wid, 2, " in the first copy")
        self.wait_shows(second, second_wid, 1, " in the second copy")

        self.assert_closes(first, first_wid)
        self.check_nothing_left(first)
        self.assertIsNone(second.poll(), "closing one copy ended the other")
        self.wait_shows(second, second_wid, 1, " in the copy left")
        self.assert_closes(second, second_wid)
        self.check_nothing_left(second)
        self.check_all_ended()


def session_members(session):
    """Live processes in the session that a started program leads."""
    return [each["pid"] for each in processes("session") if each["session"] == session]


class LinuxReading:
    """How the Linux suites start, read and follow the window: its state
    through AT-SPI, as a screen reader reads it, and the slider's thumb on a
    screenshot."""

    def start(self):
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        return process, self.desktop.wait_window(pid=process.pid)

    def state(self, process, wid):
        return self.reader_state(self.reader.view(self.reader.application(process.pid)))

    @staticmethod
    def reader_state(view):
        texts = ([o.name for o in view.options], view.labels, view.panels,
                 {name: (box.value, box.showing) for name, box in view.texts.items()})
        return State(view.checked(), view.sliders[0].value, texts)

    def thumb_point(self, wid):
        # The window is mapped before its first paint, which a loaded machine
        # can keep waiting: the thumb once the screen shows it.
        def shown():
            try:
                return slider_thumb(self.desktop.client_shot(wid), facts.SLIDER)
            except HarnessError:
                return None
        thumb, _ = wait_until(shown, timeout=30, what="the slider's thumb drawn")
        return int(thumb), facts.centre(facts.SLIDER)[1]

    def check_drawn(self, wid, share):
        """The slider is drawn at the share too, not only reported there."""
        def drawn():
            centre, width = slider_thumb(self.desktop.client_shot(wid), facts.SLIDER)
            return abs(centre - facts.thumb_for(share, width)) <= 2.0
        # As generous as the wait for the state: a loaded machine can keep the
        # program's paint, the X server and the screenshot waiting.
        wait_until(drawn, timeout=30, what=f"the slider's thumb drawn at {share}")

    def settle(self, process):
        # The program alone idle is not enough: under load the X server and
        # the window manager were seen busy for seconds after the last
        # command, the input reaching the program only then.
        self.desktop.wait_idle(process.pid, desktop=True)

    def check_nothing_left(self, process):
        self.assertEqual(session_members(process.pid), [], "processes left behind")
        left = self.desktop.run(["xdotool", "search", "--pid", str(process.pid)], check=False)
        self.assertEqual(left.split(), [], "windows left behind")

    def check_all_ended(self):
        ours = set(self.desktop.own_processes())
        self.assertEqual([pid for pid in self.desktop.running(PROGRAM) if pid in ours], [],
                         "copies of the program left running")
