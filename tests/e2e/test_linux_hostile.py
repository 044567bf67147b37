"""Hostile input on the real Linux window: bursts of random clicks, drags,
wheel turns and key presses anywhere in the client area.

After each burst and the next tick, exactly one option is checked, the slider
stands at its share, every text is as it was and the process lives. The seed
is printed; MEMORY_TYPES_SEED=N sends the same input again (its timing,
and so what a double click is, may differ), MEMORY_TYPES_BURSTS and
MEMORY_TYPES_BURST_EVENTS change its size, MEMORY_TYPES_BURST_SECONDS its
time budget.
"""

import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, slider_thumb, wait_until  # noqa: E402
from random_input import LINUX_KEYS, burst  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SEED = int(os.environ.get("MEMORY_TYPES_SEED", "20261218"))
BURSTS = int(os.environ.get("MEMORY_TYPES_BURSTS", "5"))
# No new burst starts after this many seconds (a slow machine runs fewer).
BUDGET = float(os.environ.get("MEMORY_TYPES_BURST_SECONDS", "150"))
EVENTS = int(os.environ.get("MEMORY_TYPES_BURST_EVENTS", "2000"))
CHUNK = 400  # events per xdotool run: the process is checked between runs

class HostileInput(DesktopTestCase):
    accessibility = True

    def test_random_bursts_leave_a_consistent_window(self):
        print(f"\nrandom bursts: seed {SEED}, {BURSTS} bursts of {EVENTS} events "
              f"(MEMORY_TYPES_SEED={SEED} replays this run)", flush=True)
        rng = random.Random(SEED)
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid)
        app = self.reader.application(process.pid)
        before = self.reader.view(app)
        self.assertEqual(before.checked(), [0])
        texts = self.texts(before)

        began = time.monotonic()
        for number in range(1, BURSTS + 1):
            started = time.monotonic()
            if number > 1 and started - began > BUDGET:
                print(f"time budget of {BUDGET:.0f} s used: {number - 1} bursts run", flush=True)
                break
            self.desktop.activate(wid)
            x, y, _, _ = self.desktop.geometry(wid)
            commands = burst(rng, (x, y), EVENTS, LINUX_KEYS)
            for first in range(0, len(commands), CHUNK):
                self.desktop.batch(commands[first:first + CHUNK])
                self.assertIsNone(process.poll(), f"the program ended during burst {number}")
            # Let go of everything, close a context menu if one is open, wait
            # until the program has worked off its input, and for the next tick.
            self.desktop.batch([["mouseup", 1], ["key", "Escape"]])
            self.desktop.wait_idle(process.pid)
            time.sleep(0.25)
            with self.subTest(burst=number):
                self.assertIsNone(process.poll(), "the program ended")
                self.assertEqual(self.desktop.geometry(wid)[2:], facts.CLIENT_SIZE)
                view = self.reader.view(app)
                checked = view.checked()
                self.assertEqual(len(checked), 1, view.options)
                share = facts.SHARES[checked[0]]
                self.assertEqual(view.sliders[0].value, float(share))
                self.assertEqual(self.texts(view), texts)
                self.assert_thumb_at(wid, share)
            print(f"burst {number}: {len(commands)} commands in {time.monotonic() - started:.1f} s, "
                  f"option {checked[0]} checked", flush=True)

    def texts(self, view):
        return ([o.name for o in view.options], view.labels, view.panels,
                {name: (box.value, box.showing) for name, box in view.texts.items()})

    def assert_thumb_at(self, wid, share):
        """The slider is drawn at the share too, not only reported there."""
        def drawn():
            centre, width = slider_thumb(self.desktop.client_shot(wid), facts.SLIDER)
            return abs(centre - facts.thumb_for(share, width)) <= 2.0
        wait_until(drawn, timeout=2, what=f"the slider's thumb drawn at {share}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
