"""The harness's own judgement of what a suite left behind, where a wrong
one fails suites that did nothing wrong."""

import os
import shutil
import subprocess
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
from harness import Wine  # noqa: E402


class WineProcessesLeft(unittest.TestCase):
    def test_only_wine_s_own_processes_in_the_prefix_count(self):
        folder = tempfile.mkdtemp(prefix="memory-types-harness-")
        self.addCleanup(shutil.rmtree, folder, True)
        prefix, other = os.path.join(folder, "prefix"), os.path.join(folder, "other")
        # Stand-ins that stay until ended: a program named as Wine's server
        # is, and one named as any other.
        for name in ("wineserver32", "Xvfb"):
            shutil.copy(shutil.which("sleep"), os.path.join(folder, name))
        wine = Wine(types.SimpleNamespace(env={}), prefix, inspector=None)
        cases = [
            ("Wine's server in the prefix", "wineserver32", prefix, True),
            ("Wine's server in another prefix", "wineserver32", other, False),
            # As the runner, the display and the shell that started the suite
            # carry it when the user has the prefix set.
            ("another program with the prefix set", "Xvfb", prefix, False),
        ]
        for what, name, in_prefix, counted in cases:
            with self.subTest(what):
                process = subprocess.Popen([os.path.join(folder, name), "60"],
                                           env={"WINEPREFIX": in_prefix})
                self.addCleanup(process.wait)
                self.addCleanup(process.kill)
                found = [pid for pid, _ in wine.processes()]
                self.assertEqual(process.pid in found, counted, wine.processes())


if __name__ == "__main__":
    verdict.main()
