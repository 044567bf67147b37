"""A new version on the project's line reaches every file that names it.

The sources are copied, their project line given the next minor version,
and the copy configured and built as far as the files that carry it: the
Debian package's metainfo, manual page and changelog, and the Windows
Installer package.
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import verdict  # noqa: E402

SOURCE = os.environ["MEMORY_TYPES_SOURCE_DIR"]
APP_ID = os.environ["MEMORY_TYPES_APP_ID"]
PROGRAM_NAME = os.environ["MEMORY_TYPES_PROGRAM_NAME"]
PROJECT_LINE = re.compile(r"^project\(memory-types VERSION (\d+)\.(\d+)\.(\d+) ", re.M)


def run(argv, cwd):
    result = subprocess.run(argv, cwd=cwd, capture_output=True, text=True,
                            env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)}: {result.stdout}{result.stderr}")
    return result.stdout


class BumpedVersion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="memory-types-version-")
        cls.source = os.path.join(cls.work, "source")
        shutil.copytree(SOURCE, cls.source, symlinks=True,
                        ignore=shutil.ignore_patterns(".git", "build", "dist", "node_modules"))
        lists = os.path.join(cls.source, "CMakeLists.txt")
        with open(lists, encoding="utf-8") as stream:
            text = stream.read()
        found = PROJECT_LINE.search(text)
        if not found:
            raise AssertionError("no 'project(memory-types VERSION x.y.z ...' line")
        major, minor, _ = (int(part) for part in found.groups())
        cls.version = f"{major}.{minor + 1}.0"
        with open(lists, "w", encoding="utf-8") as stream:
            stream.write(text[:found.start(1)] + cls.version + text[found.end(3):])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def build(self, preset, target):
        run(["cmake", "--preset", preset], self.source)
        run(["cmake", "--build", "--preset", preset, "--target", target, "-j4"], self.source)
        return os.path.join(self.source, "build", preset)

    def test_the_debian_package_s_files(self):
        build = self.build("linux", "memory_types_linux_docs")
        metainfo = ElementTree.parse(
            os.path.join(build, "resources", "linux", f"{APP_ID}.metainfo.xml"))
        newest = metainfo.getroot().find("releases/release")
        doc = os.path.join(build, "resources", "linux", "doc")
        with gzip.open(os.path.join(doc, f"{PROGRAM_NAME}.1.gz"), "rt") as page:
            header = page.readline()
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as changelog:
            entry = changelog.readline()
        with open(os.path.join(build, "CPackConfig.cmake"), encoding="utf-8") as config:
            package = re.search(r'^set\(CPACK_PACKAGE_VERSION "([^"]*)"\)', config.read(), re.M)
        cases = [
            ("the metainfo's newest release", newest.get("version"), self.version),
            ("the manual page's header", header.split('"')[3], f"{PROGRAM_NAME} {self.version}"),
            ("the changelog's newest entry", entry.split()[:2],
             [PROGRAM_NAME, f"({self.version})"]),
            ("the package", package.group(1), self.version),
        ]
        for what, seen, expected in cases:
            with self.subTest(what):
                self.assertEqual(seen, expected)

    def test_the_windows_installer_package(self):
        if not shutil.which("i686-w64-mingw32-g++") or not shutil.which("wixl"):
            self.skipTest("no mingw-w64 cross compiler or no wixl")
        build = self.build("windows", "memory-types-msi")
        out = run(["msiinfo", "export", os.path.join(build, f"{PROGRAM_NAME}.msi"), "Property"],
                  build)
        properties = dict(line.split("\t", 1) for line in out.splitlines()[3:])
        self.assertEqual(properties.get("ProductVersion"), self.version)
        # Its entry under installed programs: the program's name, not the file's.
        self.assertEqual(properties.get("ProductName"), PROGRAM_NAME)


if __name__ == "__main__":
    verdict.main()
