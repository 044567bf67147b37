"""Start, close and a second copy of the real Linux program.

Closing at any moment ends the process and leaves nothing of
it running; two copies side by side keep their own selection.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
from harness import DesktopTestCase  # noqa: E402
from window_checks import ScreenReaderReading, WindowChecks  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")


def session_members(session):
    """Live processes in the session that a started program leads."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[3]) == session and fields[0] != "Z":
            members.append(int(entry))
    return members


class Lifecycle(ScreenReaderReading, WindowChecks, DesktopTestCase):
    accessibility = True

    def start(self):
        process = self.desktop.start([PROGRAM])
        self.addCleanup(self.desktop.stop, process)
        return process, self.desktop.wait_window(pid=process.pid)

    def check_nothing_left(self, process):
        self.assertEqual(session_members(process.pid), [], "processes left behind")
        left = subprocess.run(["xdotool", "search", "--pid", str(process.pid)],
                              env=self.desktop.env, capture_output=True, text=True).stdout
        self.assertEqual(left.split(), [], "windows left behind")

    def test_closing_at_any_moment_ends_the_program_within_a_second(self):
        self.check_closing_at_any_moment()

    def test_two_copies_run_side_by_side_each_with_its_own_selection(self):
        # Both centre themselves on the screen; they are put side by side.
        self.check_two_copies()


if __name__ == "__main__":
    verdict.main()
