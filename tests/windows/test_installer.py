"""The Windows installer (.msi) under Wine, in a prefix of the module's own, as a
player meets it: installed for the current user from a folder whose name has
Polish letters (the 64-bit build over the 32-bit one), found in the Start menu and
in Apps, played, replaced by a higher version, refusing a lower one of either
build, and uninstalled without a trace.

In detail: no ALLUSERS; the 64-bit build's test first installs the 32-bit
build (`cpack -D CPACK_ZGADYWANKA_MSI_ARCH`: this build's files with that
build's codes, which are what Windows Installer decides by), which this build
then replaces, as a product of its own that shares its upgrade code (32-bit
Wine installs a 64-bit package, which Windows refuses, so the 32-bit build's
test installs no other build). The installed files are the .zip's; the
Start-menu shortcut, read by lnkinfo, starts the installed program with the
game's icon, and another beside it opens the players' guide;
one entry in Apps, under the installed build's product code, with the version,
icon, the package's publisher and debian/control's home page; a higher
version (`cpack -R`) leaves one entry and one program; uninstalling leaves no
file, folder or registry key of the game's. (Wine's msiexec lists a
per-user install in Apps under HKLM, and removes an empty folder by itself,
so the installer's RemoveFolder entries cannot be seen to work here.)
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import wine
from player import EMULATOR, SOURCE, Player, needs, package, poll, tool

needs("ZGADYWANKA_VERSION", "CPACK_COMMAND", "WINEPREFIX", tools=("msiinfo", "lnkinfo"))
# Windows Installer takes numbers only: a development build installs as the version it leads to.
VERSION = os.environ["ZGADYWANKA_VERSION"].split("~")[0]
HIGHER = f"{int(VERSION.split('.')[0]) + 1}.0.0"
NAME = "Zgadywanka"
PROGRAM = "zgadywanka.exe"
USERS = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users")
# Windows Installer's own cache of installed packages, which it keeps.
INSTALLER_CACHE = os.path.join("AppData", "Roaming", "Microsoft", "Installer")
FAILED = 1603 % 256  # ERROR_INSTALL_FAILURE, as an exit status on Linux


def source_fact(name, pattern):
    """A fact from the one file of the sources that gives it."""
    with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
        return re.search(pattern, f.read(), re.MULTILINE).group(1)


# The home page is the one the Debian package gives.
HOMEPAGE = source_fact("debian/control", r"^Homepage: (\S+)$")


def windows_path(path):
    """How Wine's programs name a file of this machine: through drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def windows_parts(path):
    """The parts of a Windows path; Windows reads a run of separators as one,
    and Wine 10 writes a shortcut's paths with doubled ones."""
    return [part for part in path.split("\\") if part]


def wine_runs(*commands):
    """Runs Windows commands under Wine side by side, as each takes seconds to
    start where the kernel hands 32-bit programs to QEMU: for each, its status,
    its output and what Wine wrote on standard error, which every failure
    message shows, as it is all there is to tell Wine's own failures from the
    command's."""
    started = [subprocess.Popen(EMULATOR + list(command), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
               for command in commands]
    done = []
    try:
        for process in started:
            out, err = process.communicate(timeout=600)
            done.append((process.returncode, out.decode("utf-8", "replace"),
                         err.decode("utf-8", "replace")))
    finally:
        for process in started:
            if process.poll() is None:  # one timed out: none is left running
                process.kill()
                process.wait()
    return done


def wine_run(*command):
    """Runs one Windows command under Wine (see wine_runs)."""
    return wine_runs(command)[0]


def msiexec(action, msi):
    """Installs (/i) or removes (/x) the package with no user interface; its
    status and Wine's standard error."""
    status, _, err = wine_run("msiexec", action, windows_path(msi), "/qn")
    return status, err


def msi_properties(msi):
    """The package's Property table, as msiinfo exports it: three header lines, then rows."""
    table = subprocess.run([tool("msiinfo"), "export", msi, "Property"], capture_output=True,
                           text=True, check=True).stdout
    return dict(line.split("\t", 1) for line in table.splitlines()[3:])


def msi_property(msi, name):
    return msi_properties(msi)[name]


def msi_processor(msi):
    """The processor the package is for, as its summary's template names it."""
    out = subprocess.run([tool("msiinfo"), "suminfo", msi], capture_output=True,
                         check=True).stdout.decode("ascii", "replace")
    platform = re.search(r"^Template: ([^;]*);", out, re.M).group(1)
    return {"Intel": "x86"}.get(platform, platform)


def profile():
    """The Wine user's profile folder (C:\\users\\NAME)."""
    [found] = [path for path in glob.glob(os.path.join(USERS, "*"))
               if os.path.basename(path) != "Public"]
    return found


def tree(folder):
    """Every file and folder below `folder`, by its relative path."""
    found = set()
    for parent, folders, files in os.walk(folder):
        found.update(os.path.relpath(os.path.join(parent, name), folder)
                     for name in folders + files)
    return found


def apps_entries(statuses=None):
    """The game's entries in Apps (the Uninstall keys), as {key: {value: data}},
    and what Wine wrote on standard error while they were read; each query's
    status is added to `statuses`, if given (a key that is not there gives 1)."""
    entries = {}
    errors = ""
    # A 32-bit package's entry on 64-bit Windows is in the registry's 32-bit view.
    uninstall = r"Microsoft\Windows\CurrentVersion\Uninstall"
    keys = {"HKCU": rf"HKCU\Software\{uninstall}", "HKLM": rf"HKLM\Software\{uninstall}",
            "HKLM, 32-bit": rf"HKLM\Software\WOW6432Node\{uninstall}"}
    for root, (status, out, err) in zip(keys, wine_runs(*[("reg", "query", key, "/s")
                                                          for key in keys.values()])):
        errors += err
        if statuses is not None:
            statuses[root] = status
        key = None
        for line in out.splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
                entries[key] = {}
            elif key and (value := re.match(r"\s+(\S+)\s+REG_\w+\s*(.*)$", line)):
                entries[key][value.group(1)] = value.group(2)
    # On 32-bit Windows the 32-bit view is the registry itself: one entry, seen twice.
    found = {}
    for key, values in entries.items():
        if values.get("DisplayName") == NAME:
            found.setdefault(key.rsplit("\\", 1)[-1], (key, values))
    return dict(found.values()), errors


class Installer(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        # A fresh prefix: nothing that an earlier run installed, or left behind.
        shutil.rmtree(os.environ["WINEPREFIX"], ignore_errors=True)
        wine.prepare()
        cls.tmp = tempfile.TemporaryDirectory()
        # What a player downloads, in a folder named as Polish players name them.
        downloads = os.path.join(cls.tmp.name, "Pobrane łamigłówki")
        os.mkdir(downloads)
        cls.msi = shutil.copy(package(".msi", os.path.join(cls.tmp.name, "this")), downloads)
        cls.higher = shutil.copy(package(".msi", os.path.join(cls.tmp.name, "higher"), "-R",
                                         HIGHER), os.path.join(downloads, "nowsza.msi"))
        cls.zip = package(".zip", os.path.join(cls.tmp.name, "zip"))
        cls.processor = msi_processor(cls.msi)
        other = {"x86": "x64", "x64": "x86"}[cls.processor]
        cls.other = shutil.copy(package(".msi", os.path.join(cls.tmp.name, "other"), "-D",
                                        f"CPACK_ZGADYWANKA_MSI_ARCH={other}"),
                                os.path.join(downloads, f"druga-{other}.msi"))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def installed(self):
        return os.path.join(profile(), "AppData", "Local", "Programs", NAME)

    def assert_msiexec(self, action, msi, expected, failure):
        status, err = msiexec(action, msi)
        self.assertEqual(status, expected, f"{failure}; Wine's standard error: {err!r}")

    def assert_one_entry(self, version, msi):
        """One entry in Apps, for this version of the package `msi`, with its
        publisher and the game's home page: as a player who opens Apps again,
        it waits a while for it."""
        seen = []

        def one():
            statuses = {}
            found, errors = apps_entries(statuses)
            seen[:] = [list(found.values()), statuses, errors]
            return len(found) == 1 and list(found.items())

        [(key, entry)] = poll(one, 60, lambda: f"one entry in Apps; the last queries found "
                                               f"{seen[0]}, with statuses {seen[1]} and Wine's "
                                               f"standard error {seen[2]!r}")
        self.assertTrue(key.endswith("\\" + msi_property(msi, "ProductCode")),
                        f"{key} is not {msi}'s product")
        self.assertEqual(entry.get("DisplayVersion"), version)
        self.assertEqual(self.exported(key).get("Publisher"), msi_property(msi, "Manufacturer"))
        self.assertEqual(entry.get("HelpLink"), HOMEPAGE)

    def exported(self, key):
        """The key's string values as reg exports them, in UTF-16: what reg
        prints goes through a codepage that has not every Polish letter."""
        path = os.path.join(self.tmp.name, "entry.reg")
        status, _, err = wine_run("reg", "export", key, windows_path(path), "/y")
        self.assertEqual(status, 0, f"reg export {key}; Wine's standard error: {err!r}")
        with open(path, encoding="utf-16") as f:
            return dict(re.findall(r'^"(\w+)"="(.*)"$', f.read(), re.M))

    def assert_files_as_in_the_zip(self):
        """The installed folder holds what the .zip holds, the program byte for byte."""
        with zipfile.ZipFile(self.zip) as archive:
            members = {name.split("/", 1)[1]: name for name in archive.namelist()}
            self.assertEqual(sorted(os.listdir(self.installed())), sorted(members))
            with open(os.path.join(self.installed(), PROGRAM), "rb") as program:
                self.assertEqual(program.read(), archive.read(members[PROGRAM]))

    def assert_shortcut(self):
        """The Start menu's shortcut starts the installed program, with the game's icon."""
        link = os.path.join(profile(), "AppData", "Roaming", "Microsoft", "Windows",
                            "Start Menu", "Programs", f"{NAME}.lnk")
        self.assertTrue(os.path.isfile(link), "no shortcut in the Start menu")
        info = subprocess.run([tool("lnkinfo"), link], capture_output=True, text=True,
                              check=True).stdout
        target = windows_parts(re.search(r"^\s+Local path\s+: (.*)$", info, re.M).group(1))
        self.assertEqual(target, ["C:", "users", os.path.basename(profile()), "AppData", "Local",
                                  "Programs", NAME, PROGRAM])
        icon = windows_parts(re.search(r"^\s+Icon location\s+: (.*)$", info, re.M).group(1))
        self.assertTrue(icon[-1].endswith(".ico"), icon)
        self.assert_same_icon(os.path.join(profile(), *icon[3:]))
        # Beside it, the players' guide.
        guide = os.path.join(os.path.dirname(link), f"{NAME} – instrukcja.lnk")
        self.assertTrue(os.path.isfile(guide), "no shortcut to the guide in the Start menu")
        info = subprocess.run([tool("lnkinfo"), guide], capture_output=True, text=True,
                              check=True).stdout
        target = windows_parts(re.search(r"^\s+Local path\s+: (.*)$", info, re.M).group(1))
        self.assertEqual(target[-2:], [NAME, "INSTRUKCJA.txt"])

    def assert_same_icon(self, path):
        with open(path, "rb") as shown, open(os.path.join(SOURCE, "icons", "zgadywanka.ico"),
                                              "rb") as drawn:
            self.assertEqual(shown.read(), drawn.read(), f"{path} is not the game's icon")

    def assert_plays(self):
        """The installed program plays a game to a win over pipes, and ends
        there: nobody watches a pipe for the pause."""
        with Player(EMULATOR + [os.path.join(self.installed(), PROGRAM)], newline=b"\r\n",
                    timeout=120) as player:
            player.bisect()
            rest, err, status = player.finish()
        self.assertEqual((rest, err, status), (b"", b"", 0))

    def test_install_play_upgrade_refuse_downgrade_uninstall(self):
        # For the current user alone, which needs no administrator.
        self.assertNotIn("ALLUSERS", msi_properties(self.msi))
        before = tree(profile())

        # The 32-bit build first, which this 64-bit one then replaces.
        self.assertNotEqual(msi_property(self.other, "ProductCode"),
                            msi_property(self.msi, "ProductCode"))
        if self.processor == "x64":
            self.assert_msiexec("/i", self.other, 0, "the 32-bit build's installer failed")
            self.assert_one_entry(VERSION, self.other)
        self.assert_msiexec("/i", self.msi, 0, "the installer failed")
        self.assert_files_as_in_the_zip()
        self.assert_shortcut()
        self.assert_one_entry(VERSION, self.msi)
        # Apps shows the icon that Windows Installer keeps for the product.
        self.assert_same_icon(os.path.join(profile(), INSTALLER_CACHE,
                                           msi_property(self.msi, "ProductCode"), "game.ico"))
        self.assert_plays()

        self.assert_msiexec("/i", self.higher, 0, "the upgrade failed")
        self.assert_one_entry(HIGHER, self.higher)
        self.assert_files_as_in_the_zip()
        programs = [path for path in tree(profile()) if path.lower().endswith(PROGRAM)]
        self.assertEqual(len(programs), 1, programs)

        # A lower version, of either build, is refused and changes nothing.
        self.assert_msiexec("/i", self.msi, FAILED, "a lower version was not refused")
        if self.processor == "x64":
            self.assert_msiexec("/i", self.other, FAILED,
                                "the other build's lower version was not refused")
        self.assert_one_entry(HIGHER, self.higher)
        self.assert_files_as_in_the_zip()

        self.assert_msiexec("/x", self.higher, 0, "the uninstaller failed")
        self.assertEqual(apps_entries(), ({}, ""))
        left = {path for path in tree(profile()) - before
                if not path.startswith(INSTALLER_CACHE)}
        self.assertEqual(left, set(), "left behind in the profile")
        code, out, err = wine_run("reg", "query", rf"HKCU\Software\{NAME}")
        self.assertNotEqual(code, 0, f"its registry key is left behind: {out}; Wine's standard "
                                     f"error: {err!r}")


if __name__ == "__main__":
    unittest.main()
