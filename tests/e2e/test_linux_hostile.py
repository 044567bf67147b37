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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
from harness import DesktopTestCase  # noqa: E402
from random_input import LINUX_KEYS  # noqa: E402
from window_checks import LinuxReading, WindowChecks  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SEED = int(os.environ.get("MEMORY_TYPES_SEED", "20261218"))
BURSTS = int(os.environ.get("MEMORY_TYPES_BURSTS", "5"))
# No new burst starts after this many seconds (a slow machine runs fewer).
BUDGET = float(os.environ.get("MEMORY_TYPES_BURST_SECONDS", "150"))
EVENTS = int(os.environ.get("MEMORY_TYPES_BURST_EVENTS", "2000"))


class HostileInput(LinuxReading, WindowChecks, DesktopTestCase):
    accessibility = True

    def test_random_bursts_leave_a_consistent_window(self):
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        wid = self.desktop.wait_window(pid=process.pid)
        self.check_random_bursts(process, wid, LINUX_KEYS, SEED, BURSTS, EVENTS, BUDGET)


if __name__ == "__main__":
    verdict.main()
