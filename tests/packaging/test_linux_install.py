"""What `cmake --install` and the Debian package put on a Linux desktop,
checked with the validators of the desktop and packaging tools."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import verdict  # noqa: E402
from harness import Desktop  # noqa: E402
from PIL import Image  # noqa: E402

BUILD = os.environ["MEMORY_TYPES_BUILD_DIR"]
APP_ID = os.environ["MEMORY_TYPES_APP_ID"]
ICON_SIZES = (32, 64, 128, 256)


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="memory-types-install-")
        result = run(["cmake", "--install", BUILD, "--prefix", cls.root])
        if result.returncode != 0:
            raise AssertionError(result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def test_executable_desktop_entry_metainfo_and_icons_in_place(self):
        self.assertTrue(os.access(self.path("bin", "memory-types"), os.X_OK))
        for size in ICON_SIZES:
            icon = self.path("share", "icons", "hicolor", f"{size}x{size}", "apps",
                             "memory-types.png")
            with Image.open(icon) as image:
                self.assertEqual(image.size, (size, size))
                alpha = image.convert("RGBA").getchannel("A")
                self.assertEqual(alpha.getextrema(), (0, 255))  # a see-through margin

    def test_desktop_entry_passes_the_validator(self):
        entry = self.path("share", "applications", f"{APP_ID}.desktop")
        result = run(["desktop-file-validate", entry])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")
        with open(entry, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("\nCategories=Education;\n", text)
        self.assertIn("\nName=Философия - Психология, запомняне\n", text)
        self.assertIn("\nComment=Скорост на запомняне и време на забравяне в проценти\n", text)
        self.assertIn("\nIcon=memory-types\n", text)
        self.assertIn("\nExec=memory-types\n", text)

    def test_metainfo_passes_appstream_validation(self):
        metainfo = self.path("share", "metainfo", f"{APP_ID}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", "--explain", metainfo])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run(["appstreamcli", "validate-tree", "--no-net", self.root])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        for needle in (f"<id>{APP_ID}</id>", '<name xml:lang="en">', "<screenshot ",
                       "<project_license>", f"<launchable type=\"desktop-id\">{APP_ID}.desktop"):
            self.assertIn(needle, text)


def make_package(folder, umask):
    """The Debian package as CPack makes it in `folder` under `umask`, at a
    fixed time, as the release makes it."""
    result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                  "-B", folder], env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"),
                 umask=umask)
    if result.returncode != 0:
        raise AssertionError(result.stdout + result.stderr)
    packages = glob.glob(os.path.join(folder, "*.deb"))
    if len(packages) != 1:
        raise AssertionError(f"expected one package, found {packages}")
    return packages[0]


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="memory-types-deb-")
        # Many desktops give their users this umask, which leaves what they
        # make writable by their group.
        cls.package = make_package(cls.work, 0o002)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_depends_on_the_qt_libraries_the_font_and_qts_bulgarian(self):
        info = run(["dpkg-deb", "--info", self.package], check=True).stdout
        depends = re.search(r"^ Depends: (.*)$", info, re.M).group(1)
        for package in ("libqt6core6", "libqt6gui6", "libqt6widgets6", "fonts-liberation2",
                        "qt6-translations-l10n"):
            self.assertRegex(depends, rf"(^|, ){re.escape(package)}\b", depends)
        self.assertRegex(info, r"(?m)^ Section: education$")

    def test_lintian_reports_no_errors_or_warnings(self):
        result = run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0",
                      self.package])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^[EW]: ")

    def test_the_same_bytes_whatever_the_umask(self):
        with open(self.package, "rb") as made:
            expected = made.read()
        for umask in (0o022, 0o077):
            with self.subTest(umask=f"{umask:03o}"):
                with open(make_package(os.path.join(self.work, f"{umask:03o}"), umask),
                          "rb") as made:
                    bytes_ = made.read()
                first = next((i for i, (a, b) in enumerate(zip(expected, bytes_)) if a != b),
                             min(len(expected), len(bytes_)))
                self.assertTrue(bytes_ == expected,
                                f"differs from the package made under umask 002 at byte {first}")

    def test_unpacked_program_starts_on_a_display(self):
        root = os.path.join(self.work, "root")
        run(["dpkg-deb", "-x", self.package, root], check=True)
        program = os.path.join(root, "usr", "bin", "memory-types")
        self.assertTrue(os.access(program, os.X_OK))
        with Desktop() as desktop:
            process = desktop.start([program])
            wid = desktop.wait_window(pid=process.pid)
            self.assertEqual(desktop.geometry(wid)[2:], (461, 345))
            desktop.close_window(wid)
            self.assertEqual(process.wait(timeout=5), 0)


if __name__ == "__main__":
    verdict.main()
