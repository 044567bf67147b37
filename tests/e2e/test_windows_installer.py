"""The installer package under Wine's msiexec, as a school's IT uses it.

Silent install and removal (`/qn`), the file and the Start-menu shortcut in
place, the program started from the shortcut's target, the entry under
installed programs against the executable's own version block, nothing of
the package left after removal; a newer package replacing an older one in
place and an older one refused over a newer one.

The prefix is this suite's own, made afresh for each run (what is in it
before the first install is what must be there after the last removal), and
its wineserver is ended at the end.
"""

import hashlib
import os
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import verdict  # noqa: E402
import window_facts as facts  # noqa: E402
from harness import DesktopTestCase  # noqa: E402

PROGRAM = os.environ.get("MEMORY_TYPES_PROGRAM", "memory-types.exe")
MSI = os.environ.get("MEMORY_TYPES_MSI", "memory-types.msi")
NEXT_PROGRAM = os.environ.get("MEMORY_TYPES_NEXT_PROGRAM", "next/memory-types.exe")
NEXT_MSI = os.environ.get("MEMORY_TYPES_NEXT_MSI", "next/memory-types.msi")
ICON_FILE = os.environ.get("MEMORY_TYPES_ICON_FILE", "memory-types.ico")
PREFIX = os.environ.get("MEMORY_TYPES_INSTALLER_WINEPREFIX",
                        os.path.join(os.getcwd(), "wineprefix-installer"))

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# Where Windows Installer keeps its record of a product: the only keys that
# installing the package may add.
INSTALLER_KEYS = ("Software\\Classes\\Installer\\",
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\",
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\")
PRODUCTS = r"HKLM\Software\Classes\Installer\Products"
# msiexec ends with the installer's error code, of which a Linux exit status
# keeps the low byte.
ERROR_INSTALL_FAILURE = 1603 % 256


def digest(path):
    with open(path, "rb") as stream:
        return hashlib.sha256(stream.read()).hexdigest()


def package_table(package, table):
    """The rows of one table of `package`, as msiinfo exports them."""
    out = subprocess.run(["msiinfo", "export", package, table], capture_output=True, text=True,
                         check=True).stdout
    return [line.split("\t") for line in out.splitlines()[3:]]  # names, types, keys first


def package_properties(package):
    return {row[0]: row[1] for row in package_table(package, "Property")}


def squished(guid):
    """A GUID as the installer writes it in its registry keys: each of the
    first three groups reversed, then each byte's two digits swapped."""
    parts = guid.strip("{}").upper().split("-")
    rest = "".join(parts[3:])
    return (parts[0][::-1] + parts[1][::-1] + parts[2][::-1]
            + "".join(rest[i:i + 2][::-1] for i in range(0, len(rest), 2)))


def version_block(path):
    """InternalName (the program's name, without the file's ending),
    CompanyName and the product version of an executable, read from Linux by
    exiftool."""
    out = subprocess.run(["exiftool", "-s", "-s", "-s", "-f", "-InternalName", "-CompanyName",
                          "-ProductVersionNumber", path], capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return {"name": out[0], "publisher": out[1], "version": out[2]}


def read_shortcut(path):
    """The target path, working folder and icon of a shell link (.lnk)."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:4] != b"L\0\0\0":
        raise ValueError(f"{path} is not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    offset = 0x4C
    if flags & 0x01:  # an item id list
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x02:  # link info, with the local path of the target
        size, _, info_flags, _, base = struct.unpack_from("<5I", data, offset)
        if info_flags & 0x01:
            start = offset + base
            target = data[start:data.index(b"\0", start)].decode("cp1252")
        offset += size
    width, codec = (2, "utf-16-le") if flags & 0x80 else (1, "cp1252")
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, offset)
            offset += 2
            strings[name] = data[offset:offset + count * width].decode(codec).rstrip("\0")
            offset += count * width
    return {"target": target, "working folder": strings.get("working folder"),
            "arguments": strings.get("arguments"), "icon": strings.get("icon"),
            "icon index": icon_index}


class WindowsInstaller(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.env = dict(cls.desktop.env)
        cls.env.update({
            "WINEPREFIX": PREFIX, "WINEDEBUG": "-all",
            # No Linux menu entries for the shortcut: nothing outside the prefix.
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "DBUS_SESSION_BUS_ADDRESS": "disabled:"})
        cls.end_server()
        shutil.rmtree(PREFIX, ignore_errors=True)
        cls.addClassCleanup(cls.end_server)
        subprocess.run(["wine", "wineboot", "--init"], env=cls.env, capture_output=True,
                       timeout=300, check=True)
        cls.wait_server()
        cls.before = cls.snapshot()
        cls.keys_before = cls.registry_keys()

        cls.packages = {"older": MSI, "newer": NEXT_MSI}
        cls.properties = {key: package_properties(path) for key, path in cls.packages.items()}
        components = [row[1] for row in package_table(MSI, "Component")]
        older, newer = cls.properties["older"], cls.properties["newer"]
        # Everything by which the registry could still know the package.
        cls.identifiers = {older["ProductName"]}
        for guid in (older["ProductCode"], newer["ProductCode"], older["UpgradeCode"],
                     *components):
            cls.identifiers |= {guid.strip("{}").upper(), squished(guid)}

    @classmethod
    def end_server(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True, timeout=120)
        cls.wait_server()

    @classmethod
    def wait_server(cls):
        # Also writes the registry to its files, where the checks read it.
        subprocess.run(["wineserver", "-w"], env=cls.env, timeout=120)

    def tearDown(self):
        # A failed check must not leave a product for the next test to meet.
        for properties in self.properties.values():
            self.msiexec("/x", properties["ProductCode"])
        self.wait_server()

    # ---- Wine and the prefix -------------------------------------------------

    def msiexec(self, *arguments):
        return subprocess.run(["wine", "msiexec", *arguments, "/qn"], env=self.env,
                              capture_output=True, timeout=300).returncode

    def unix_path(self, windows_path):
        drive, rest = windows_path.split(":", 1)
        return os.path.join(PREFIX, f"drive_{drive.lower()}", *rest.strip("\\").split("\\"))

    @classmethod
    def snapshot(cls):
        """Every file and folder of the prefix's drive."""
        drive = os.path.join(PREFIX, "drive_c")
        found = set()
        for folder, folders, files in os.walk(drive):
            relative = os.path.relpath(folder, drive)
            found |= {os.path.join(relative, name) + "/" for name in folders}
            found |= {os.path.join(relative, name) for name in files}
        return found

    @classmethod
    def registry_keys(cls):
        """Every key of the prefix's registry, as (hive file, key)."""
        keys = set()
        for name in ("system.reg", "user.reg"):
            with open(os.path.join(PREFIX, name), encoding="utf-8", errors="replace") as hive:
                for line in hive:
                    if line.startswith("["):
                        keys.add((name, line[1:line.rindex("]")].replace("\\\\", "\\")))
        return keys

    def program_folder(self):
        # The 32-bit program files folder: "Program Files (x86)" where the
        # prefix is 64-bit, "Program Files" where it is 32-bit.
        drive = os.path.join(PREFIX, "drive_c")
        x86 = os.path.join(drive, "Program Files (x86)")
        base = x86 if os.path.isdir(x86) else os.path.join(drive, "Program Files")
        return os.path.join(base, "memory-types")

    def registry(self, key, *options):
        """{subkey: {value: data}} under `key`, read with Wine's reg."""
        result = subprocess.run(["wine", "reg", "query", key, *options], env=self.env,
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            return {}
        keys, current = {}, None
        for line in result.stdout.splitlines():
            if line.startswith("HKEY_"):
                current = keys.setdefault(line.strip(), {})
            elif line.startswith("    ") and current is not None:
                parts = line.strip().split("    ")
                current[parts[0]] = parts[2].strip() if len(parts) > 2 else ""
        return keys

    def entries(self):
        """The entries under installed programs that carry the product's name."""
        name = self.properties["older"]["ProductName"]
        return {key.rsplit("\\", 1)[1]: values
                for key, values in self.registry(UNINSTALL, "/s").items()
                if values.get("DisplayName") == name}

    def assert_nothing_left(self):
        self.wait_server()
        self.assertEqual(self.entries(), {})
        added = self.snapshot() - self.before
        # The installer's own cache folder may stay; nothing may stay in it.
        added.discard("windows/Installer/")
        self.assertEqual(sorted(added), [], "left in the prefix")
        self.assertEqual(sorted(self.before - self.snapshot()), [], "taken from the prefix")
        for name in ("system.reg", "user.reg", "userdef.reg"):
            with open(os.path.join(PREFIX, name), encoding="utf-8", errors="replace") as hive:
                text = hive.read().upper()
            for identifier in self.identifiers:
                self.assertNotIn(identifier.upper(), text, f"{identifier} left in {name}")

    def assert_installed(self, program, version_of):
        """The one entry under installed programs, the installed file and its
        version, for the package `version_of`."""
        installed = os.path.join(self.program_folder(), "memory-types.exe")
        self.assertTrue(os.path.isfile(installed), installed)
        self.assertEqual(digest(installed), digest(program))
        block = version_block(installed)
        properties = self.properties[version_of]
        entries = self.entries()
        self.assertEqual(list(entries), [properties["ProductCode"]])
        entry = entries[properties["ProductCode"]]
        self.assertEqual(
            (entry.get("DisplayName"), entry.get("Publisher"), entry.get("DisplayVersion")),
            (block["name"], block["publisher"], block["version"].rsplit(".", 1)[0]))
        return installed, entry

    # ---- the tests -------------------------------------------------------------

    def test_silent_install_start_from_shortcut_and_silent_removal(self):
        self.assertEqual(self.msiexec("/i", MSI), 0)
        self.wait_server()
        installed, _ = self.assert_installed(PROGRAM, "older")

        # No key but the installer's own record (Wine's own settings aside).
        added_keys = {key for key in self.registry_keys() - self.keys_before
                      if not key[1].startswith("Software\\Wine\\")}
        self.assertEqual(sorted(key for key in added_keys
                                if key[0] != "system.reg" or not key[1].startswith(INSTALLER_KEYS)),
                         [], "keys that are not the installer's own")
        # Installed for all users: the record is the machine's (the local
        # system account's), not the user's.
        self.assertEqual(self.properties["older"].get("ALLUSERS"), "1")
        product = squished(self.properties["older"]["ProductCode"])
        self.assertIn(("system.reg", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer"
                       f"\\UserData\\S-1-5-18\\Products\\{product}\\InstallProperties"),
                      added_keys)

        added = self.snapshot() - self.before
        shortcuts = [path for path in added if path.endswith(".lnk")]
        self.assertEqual(len(shortcuts), 1, sorted(added))
        # Windows puts a per-machine package's shortcut into the common Start
        # menu; Wine 8 into the user's. Either is the Start menu's Programs.
        self.assertRegex(shortcuts[0], r"^(ProgramData|users/[^/]+/AppData/Roaming)"
                                       r"/Microsoft/Windows/Start Menu/Programs/memory-types\.lnk$")
        link = read_shortcut(os.path.join(PREFIX, "drive_c", shortcuts[0]))
        self.assertEqual(os.path.realpath(self.unix_path(link["target"])),
                         os.path.realpath(installed))
        self.assertEqual(os.path.realpath(self.unix_path(link["working folder"])),
                         os.path.realpath(self.program_folder()))
        self.assertIn(link["arguments"], (None, ""))
        self.assertEqual(digest(self.unix_path(link["icon"])), digest(ICON_FILE))
        self.assertEqual(link["icon index"], 0)

        # Installed programs shows the package's icon, the same file's.
        record = self.registry(PRODUCTS + "\\" + product)
        icon = next(iter(record.values()))["ProductIcon"]
        self.assertEqual(digest(self.unix_path(icon)), digest(ICON_FILE))

        # Started as the shortcut starts it, the program shows its window.
        process = self.desktop.start(["wine", link["target"]], env=self.env)
        try:
            wid = self.desktop.wait_window(pid=process.pid, size=facts.CLIENT_SIZE, timeout=60)
            self.assert_closes(process, wid)
        finally:
            self.desktop.stop(process)
        self.wait_server()

        self.assertEqual(self.msiexec("/x", MSI), 0)
        self.assert_nothing_left()

    def test_newer_package_replaces_the_older_and_the_older_is_refused(self):
        older, newer = self.properties["older"], self.properties["newer"]
        self.assertEqual(older["UpgradeCode"], newer["UpgradeCode"])
        self.assertNotEqual(older["ProductCode"], newer["ProductCode"])

        self.assertEqual(self.msiexec("/i", MSI), 0)
        self.assert_installed(PROGRAM, "older")
        self.assertEqual(self.msiexec("/i", NEXT_MSI), 0)
        self.wait_server()
        self.assert_installed(NEXT_PROGRAM, "newer")

        # The older package over the newer: refused by its launch condition,
        # whose message Windows shows (Wine's log leaves the message out).
        self.assertEqual(self.msiexec("/i", MSI), ERROR_INSTALL_FAILURE)
        self.wait_server()
        self.assert_installed(NEXT_PROGRAM, "newer")
        conditions = dict(package_table(MSI, "LaunchCondition"))
        self.assertIn("A newer version of [ProductName] is already installed.",
                      conditions.get("NOT WIX_DOWNGRADE_DETECTED", ""))

        self.assertEqual(self.msiexec("/x", NEXT_MSI), 0)
        self.assert_nothing_left()


if __name__ == "__main__":
    verdict.main()
