"""A start, click and close of the real Linux program under valgrind: no leak
and no memory error with the program's own code on its stack, wherever on
the stack it was made: a library that reads a bad value or loses a block
does so with what the program gave it.

Qt, fontconfig and the X libraries keep allocations until the process ends;
those made with none of our code on the stack are not ours and are not
counted. The few errors that a library makes on its own account while our
code calls it, and the few blocks that a library keeps for itself however
our code led it there, are listed below, each with its reason.
"""

import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import Desktop, slider_thumb, wait_until  # noqa: E402
from window_checks import painted_shot  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEAKS = {"Leak_DefinitelyLost", "Leak_IndirectlyLost", "Leak_PossiblyLost"}


# The C run time, the loader and valgrind's own allocator: below these on the
# stack is whoever asked for the memory or made the bad access.
_RUNTIME = ("/vgpreload_", "/libc.so", "/libstdc++.so", "/ld-linux", "/libgcc_s.so", "/libm.so")


# (valgrind's kind, the library whose frame made it, the function there or
# None for any, why it is the library's own doing).
LIBRARIES_OWN = [
    ("SyscallParam", "/libxcb.so", None,
     "libxcb pads each X request to four bytes and sends the padding unset"),
    ("Leak_PossiblyLost", "/libQt6Core.so", "QThread::start",
     "the stack of a thread of Qt's own that still runs at exit, held by the C library"),
]


# Leaks of what Qt's accessibility bridge builds for itself the first time a
# control reports a change (QGroupBox::setTitle, say): its connection to the
# session bus, with the thread that serves it and the events posted to that
# thread. Qt keeps all of it until exit and stops the thread without freeing
# it; whether valgrind then calls the thread's blocks possibly, indirectly or
# definitely lost depends on where that thread stood at exit. (the frames
# that must all stand on the stack, why)
STACKS_OWN = [
    (("QDBusConnection::sessionBus", "QSpiAccessibleBridge::QSpiAccessibleBridge"),
     "the accessibility bridge's session-bus connection and its thread, kept by Qt until exit"),
]


def stacks_own(kind, frames):
    """The reason why the leak of `kind` with these frames is what a library
    keeps for itself, or None."""
    if kind not in LEAKS:
        return None
    functions = [frame.findtext("fn") or "" for frame in frames]
    for needed, why in STACKS_OWN:
        if all(any(function.startswith(name) for function in functions) for name in needed):
            return why
    return None


def libraries_own(kind, frame):
    """The reason why the error of `kind` made in `frame` is the library's own, or None."""
    if frame is None:
        return None
    obj, function = frame.findtext("obj") or "", frame.findtext("fn") or ""
    for known_kind, library, name, why in LIBRARIES_OWN:
        if kind == known_kind and library in obj and (name is None or function.startswith(name)):
            return why
    return None


def ours(frame):
    """A stack frame in the program's own code: its executable, our sources or
    one of our names."""
    obj = frame.findtext("obj") or ""
    directory = frame.findtext("dir") or ""
    function = frame.findtext("fn") or ""
    return (os.path.realpath(obj) == os.path.realpath(PROGRAM) and bool(frame.findtext("file"))) \
        or (directory.startswith(SOURCE) and "/build/" not in directory + "/") \
        or any(name in function for name in ("MainForm", "EventBoundary", "layout::",
                                             "RuntimeError"))


def culprit(frames):
    """The innermost frame above the run time: the code that allocated the
    block or made the access."""
    for frame in frames:
        if not any(part in (frame.findtext("obj") or "") for part in _RUNTIME):
            return frame
    return None


class Valgrind(unittest.TestCase):
    def test_start_click_close_leaks_nothing_of_ours(self):
        report = os.environ.get("MEMORY_TYPES_VALGRIND_XML") or os.path.join(
            tempfile.mkdtemp(prefix="memory-types-valgrind-"), "report.xml")
        command = ["valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite,indirect,possible",
                   "--errors-for-leak-kinds=definite,indirect,possible", "--num-callers=40",
                   "--xml=yes", f"--xml-file={report}", PROGRAM]
        with Desktop() as desktop:
            process = desktop.start(command)
            try:
                wid = desktop.wait_window(pid=process.pid, timeout=120)
                wait_until(lambda: desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                           what="the window at its size")
                painted_shot(desktop, wid, facts.colour_probes(), timeout=30)
                x, y, _, _ = desktop.geometry(wid)
                cx, cy = facts.centre(facts.option_rect(1))
                desktop.click(x + cx, y + cy)

                # The click and the ticks after it, run under valgrind, show on the screen.
                def drawn():
                    centre, width = slider_thumb(desktop.client_shot(wid), facts.SLIDER)
                    return abs(centre - facts.thumb_for(facts.SHARES[1], width)) <= 2.0
                wait_until(drawn, timeout=30, interval=0.2, what="the slider drawn at 40")
                desktop.close_window(wid)
                status = process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                self.fail("the program did not end under valgrind")
            finally:
                desktop.stop(process)
        self.assertEqual(status, 0)

        tree = ElementTree.parse(report)
        self.assertIsNotNone(tree.find("status"), "valgrind wrote no report")
        found, listed = [], 0
        for error in tree.iter("error"):
            # The first stack is where it happened; the others say where the
            # block came from.
            frames = list(error.find("stack").iter("frame"))
            if not any(ours(frame) for frame in frames):
                continue
            kind = error.findtext("kind")
            what = error.findtext("xwhat/text") or error.findtext("what")
            first = culprit(frames)
            if why := libraries_own(kind, first) or stacks_own(kind, frames):
                listed += 1
                print(f"the library's own, with our code on its stack: {what}; made in "
                      f"{first.findtext('fn')} ({first.findtext('obj')}): {why}")
                continue
            where = [f"{f.findtext('fn')} ({f.findtext('file') or f.findtext('obj')}:"
                     f"{f.findtext('line')})" for f in frames]
            found.append(f"{kind}: {what}\n    " + "\n    ".join(where[:12]))
        counted = sum(1 for error in tree.iter("error") if error.findtext("kind") in LEAKS)
        print(f"\nvalgrind: {counted} leak records in all, {len(found)} with our code on the "
              f"stack, {listed} of those the libraries' own", flush=True)
        self.assertEqual(found, [], "\n".join(found))


if __name__ == "__main__":
    verdict.main()
