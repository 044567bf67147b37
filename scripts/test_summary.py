"""scripts/test.sh's summary: every test that did not test, with its reason,
and every test that failed, read from each stage's JUnit report.

    test_summary.py PRESET=REPORT...

A scripted suite gives its reasons as lines "SKIPPED: what: why"; a
GoogleTest test as the message after "Skipped".
"""

import os
import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIP = re.compile(r"^[^\n]*: Skipped\n(.*?)\n\[  SKIPPED \]", re.M | re.S)


def reasons(case):
    output = case.findtext("system-out") or ""
    said = [line[len("SKIPPED: "):] for line in output.splitlines()
            if line.startswith("SKIPPED: ")]
    said += [" ".join(found.split()) for found in GTEST_SKIP.findall(output)]
    if said:
        return said
    skipped = case.find("skipped")
    return [f"no reason given ({skipped.get('message') if skipped is not None else 'not run'})"]


def main(arguments):
    skipped, failed = [], []
    for argument in arguments:
        preset, report = argument.split("=", 1)
        if not os.path.exists(report):
            failed.append(f"{preset}: no test report ({report})")
            continue
        for case in ElementTree.parse(report).getroot().iter("testcase"):
            name = case.get("name")
            if case.get("status") == "notrun":
                skipped += [f"{preset}: {name}: {why}" for why in reasons(case)]
            elif case.get("status") == "fail":
                failed.append(f"{preset}: {name}")
    print("== Tests that did not test")
    print("\n".join(skipped) if skipped else "none")
    print("== Tests that failed")
    print("\n".join(failed) if failed else "none")


if __name__ == "__main__":
    main(sys.argv[1:])
