"""Start, close and a second copy of the real Linux program.

Closing at any moment ends the process and leaves nothing of
it running; two copies side by side keep their own selection.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
from harness import DesktopTestCase  # noqa: E402
from window_checks import LinuxReading, WindowChecks  # noqa: E402


class Lifecycle(LinuxReading, WindowChecks, DesktopTestCase):
    accessibility = True

    def test_closing_at_any_moment_ends_the_program(self):
        self.check_closing_at_any_moment()

    def test_two_copies_run_side_by_side_each_with_its_own_selection(self):
        # Both centre themselves on the screen; they are put side by side.
        self.check_two_copies()


if __name__ == "__main__":
    verdict.main()
