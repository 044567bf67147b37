"""The command line and the file system: the program takes no command line,
not even Qt's own options, and writes no file.

Each run is compared with a run without arguments: the same client pixels
(but for the text box's blinking caret), title, window class and place.
Under strace, a run from start to close creates or writes no file but the
caches that the toolkit keeps for itself.
"""

import os
import random
import re
import shutil
import sys
import tempfile

from PIL import ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase, wait_until  # noqa: E402
from window_checks import painted_shot  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types")
SHOTS = os.environ.get("MEMORY_TYPES_SHOTS", os.path.join(os.getcwd(), "screenshots"))
SEED = int(os.environ.get("MEMORY_TYPES_SEED", "20261218"))

# Where the caret blinks, at the start of Text1 item 0: the one part of the
# window that may differ between two shots of the same state.
CARET = (facts.TEXT[0], facts.TEXT[1], facts.TEXT[0] + 12, facts.TEXT[1] + 30)


def random_arguments(rng):
    alphabet = "abcxyz-_=./:%\\\"' " + "абвгдежзий" + "\u00e9\u4e2d\U0001f600"
    arguments = ["", "-", "--", "-h", "--version", "-v", "--x=1", "=", "-" * 300, "a" * 20000]
    for _ in range(30):
        arguments.append("".join(rng.choice(alphabet) for _ in range(rng.randrange(1, 40))))
    rng.shuffle(arguments)
    return arguments


class CommandLine(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tmp = tempfile.mkdtemp(prefix="memory-types-args-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.stylesheet = os.path.join(cls.tmp, "red.qss")
        with open(cls.stylesheet, "w") as qss:
            qss.write("* { background: red; color: red; border: 4px solid red; font-size: 30pt }\n")
        cls.plugins = os.path.join(cls.tmp, "no-plugins")
        os.mkdir(cls.plugins)
        cls.baseline = cls.observe(cls, [])

    def observe(self, arguments, shot=None):
        """Starts the program with `arguments`, reads what it shows, closes it
        through the window manager and returns what it saw."""
        process = self.desktop.start([PROGRAM, *arguments])
        try:
            wid = self.desktop.wait_window(pid=process.pid, process=process)
            wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                       what="the window at its size")
            seen = {
                "shot": painted_shot(self.desktop, wid, facts.colour_probes(), shot),
                "geometry": self.desktop.geometry(wid),
                "title": self.desktop.xprop(wid, "_NET_WM_NAME", "WM_NAME").strip(),
                "class": self.desktop.xprop(wid, "WM_CLASS").strip(),
            }
            self.desktop.close_window(wid)
            seen["status"] = process.wait(timeout=30)
            return seen
        finally:
            self.desktop.stop(process)

    def assert_same_as_without(self, seen):
        base = self.baseline
        self.assertEqual(seen["status"], 0)
        for key in ("geometry", "title", "class"):
            self.assertEqual(seen[key], base[key], key)
        box = ImageChops.difference(seen["shot"], base["shot"]).getbbox()
        inside_caret = box is not None and (box[0] >= CARET[0] and box[1] >= CARET[1] and
                                            box[2] <= CARET[2] and box[3] <= CARET[3])
        self.assertTrue(box is None or inside_caret, f"the window differs within {box}")

    def test_qt_options_change_nothing(self):
        cases = {
            "stylesheet": ["-stylesheet", self.stylesheet],
            "stylesheet=": [f"-stylesheet={self.stylesheet}"],
            "platformpluginpath": ["-platformpluginpath", self.plugins],
            "style windows": ["-style", "windows"],
            "style=windows": ["-style=windows"],
            "help": ["--help"],
            "reverse": ["-reverse"],
            "platform offscreen": ["-platform", "offscreen"],
            "display elsewhere": ["-display", ":1999"],
            "geometry and title": ["-qwindowgeometry", "200x100+0+0", "-geometry", "200x100+0+0",
                                   "-qwindowtitle", "other", "-title", "other"],
            "name and icon": ["-name", "other", "-qwindowicon", self.stylesheet],
            "session, sync, grab": ["-session", "x", "-sync", "-nograb", "-dograb", "-widgetcount"],
        }
        for name, arguments in cases.items():
            with self.subTest(name):
                self.assert_same_as_without(
                    self.observe(arguments, shot=os.path.join(SHOTS, f"linux-args-{name}.png")
                                 if name == "stylesheet" else None))

    def test_random_arguments_change_nothing(self):
        print(f"\nrandom arguments: seed {SEED} (MEMORY_TYPES_SEED={SEED} replays them)", flush=True)
        rng = random.Random(SEED)
        for attempt in range(3):
            arguments = random_arguments(rng)
            with self.subTest(attempt=attempt):
                self.assert_same_as_without(self.observe(arguments))

    def test_a_run_writes_no_file_but_toolkit_caches(self):
        home = os.path.join(self.tmp, "home")
        os.makedirs(home, exist_ok=True)
        log = os.path.join(self.tmp, "strace.log")
        syscalls = "%file,write,pwrite64,writev,pwritev,pwritev2,ftruncate,fallocate,copy_file_range"
        prefix = ["strace", "-f", "-qq", "-y", "-s", "256", "-o", log, "-e", f"trace={syscalls}"]
        env = {"HOME": home, "XDG_CACHE_HOME": "", "XDG_CONFIG_HOME": "", "XDG_DATA_HOME": "",
               # LeakSanitizer cannot work under ptrace and fails the run; the
               # sanitized build's leaks are checked by every other run.
               "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                      "detect_leaks=0"]))}
        process = self.desktop.start([*prefix, PROGRAM], env=env)
        try:
            wid = self.desktop.wait_window(name=facts.TITLE_END, timeout=30, process=process)
            wait_until(lambda: self.desktop.geometry(wid)[2:] == facts.CLIENT_SIZE, timeout=30,
                       what="the window at its size")
            x, y, _, _ = self.desktop.geometry(wid)
            for index in (2, 3):
                cx, cy = facts.centre(facts.option_rect(index))
                self.desktop.click(x + cx, y + cy)
            sx, sy = facts.centre(facts.SLIDER)
            self.desktop.drag(x + sx, y + sy, x + sx + 120, y + sy)
            self.desktop.key("Tab", "Right", "ctrl+a", "ctrl+c", "x")
            # The input worked off before the close: the program is strace's
            # child, in the session that strace leads.
            traced = [pid for pid in self.desktop.running(PROGRAM) if session(pid) == process.pid]
            self.assertEqual(len(traced), 1, "the program under strace")
            self.desktop.wait_idle(traced[0])
            self.desktop.close_window(wid)
            self.assertEqual(process.wait(timeout=30), 0)
        finally:
            self.desktop.stop(process)

        written = file_writes(log)
        allowed = toolkit_caches(home)
        unexpected = sorted({path for path in written if not any(
            path == root or path.startswith(root.rstrip("/") + "/") for root, _ in allowed)})
        self.assertEqual(unexpected, [], "files created or written by the run")
        self.assertIn("open", open(log).read(), "strace saw nothing: the log is not the run's")


def session(pid):
    try:
        return os.getsid(pid)
    except ProcessLookupError:
        return None


def toolkit_caches(home):
    """The paths the toolkit may write to, each with its reason."""
    return [
        (os.path.join(home, ".cache", "fontconfig"), "fontconfig's font cache for the user"),
        ("/var/cache/fontconfig", "fontconfig's system font cache, where it may be written"),
        (os.path.join(home, ".cache", "mesa_shader_cache"), "Mesa's shader cache (OpenGL)"),
        (os.path.join(home, ".cache", "mesa_shader_cache_db"), "Mesa's shader cache, newer form"),
        (os.path.join(home, ".cache"), "the cache folder itself, made for the caches above"),
    ]


_MUTATING = {"creat", "mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink", "unlinkat",
             "rmdir", "link", "linkat", "symlink", "symlinkat", "truncate", "chmod", "fchmodat",
             "chown", "fchownat", "lchown", "utime", "utimes", "utimensat", "futimesat", "mknod",
             "mknodat", "setxattr", "lsetxattr", "removexattr", "lremovexattr"}
_WRITES = {"write", "pwrite64", "writev", "pwritev", "pwritev2", "ftruncate", "fallocate",
           "copy_file_range"}
# What an fd may be written through without being a file: the X and D-Bus
# sockets, pipes, event and timer fds, the terminal and /dev/null.
_NOT_FILES = re.compile(r"^(socket|pipe|anon_inode|/dev/(null|pts/|tty)|UNIX|TCP|UDP)")


def file_writes(log):
    """Every path that a successful system call in an strace -y log created,
    changed or wrote."""
    line = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
    paths = []
    with open(log, errors="replace") as lines:
        for text in lines:
            match = line.match(text)
            if not match or int(match.group(3)) < 0:
                continue
            call, arguments = match.group(1), match.group(2)
            quoted = re.findall(r'"((?:[^"\\]|\\.)*)"', arguments)
            if call in ("open", "openat", "openat2"):
                if re.search(r"O_WRONLY|O_RDWR|O_CREAT|O_TRUNC", arguments):
                    paths.append(quoted[0] if quoted else arguments)
            elif call in _MUTATING:
                paths += quoted or [arguments]
            elif call in _WRITES:
                fd = re.match(r"\d+<([^>]*)>", arguments)
                target = fd.group(1) if fd else arguments
                if not _NOT_FILES.match(target):
                    paths.append(target)
    return paths


if __name__ == "__main__":
    verdict.main()
