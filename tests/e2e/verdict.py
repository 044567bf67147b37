"""How a scripted suite tells CTest what it did: exit 0 when everything
was tested and passed, 1 when anything failed, and SKIPPED (77, the
suites' SKIP_RETURN_CODE) when all that ran passed but something could not
be tested. Each skip is printed on a line of its own, "SKIPPED: what:
why", which scripts/test.sh collects for its summary.

A Python suite ends with `verdict.main()` in place of `unittest.main()`.
"""

import sys
import unittest

SKIPPED = 77


def skip_line(what, why):
    return f"SKIPPED: {what}: {' '.join(str(why).split())}"


def main():
    program = unittest.main(verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == 0:
        print(skip_line("the suite", "no test ran"), flush=True)
        sys.exit(SKIPPED)
    if result.skipped:
        for test, why in result.skipped:
            print(skip_line(test.id(), why), flush=True)
        sys.exit(SKIPPED)
    sys.exit(0)
