#!/usr/bin/env python3
"""Usage: python3 targets/records.py [PRESETS]

Prints what the game is built for, as JSON: the one reader of the targets'
records and the Debian releases (of PRESETS, a tree's CMakePresets.json, this
one's by default), which the build writes as targets.json for the tests and
the home page's maker, and CI's scripts query with jq (.ci/lib/facts.sh);
with this machine's Debian release, by code name, as "this". A record that
cannot be read stops it, with its file and why.

Each target is a configure preset that has a package preset, in a file of
its own, targets/PRESET.json, which CMakePresets.json includes; common.json
holds what the targets build on. A target's record is its configure preset's
vendor object "zgadywanka"; each field is the first that the preset or those
it inherits from give, but packages, which every preset on the way adds to:
  packages     the Debian packages its build and tests need, ARCH-qualified
               for another architecture's (dpkg then takes that architecture)
  recommends   true where those packages work only with what they recommend
               (Wine's libraries and fonts): they are installed with it
  debian       the Debian architecture of its programs, for a Linux target
  deb          true for a target that ships a .deb (for its architecture)
  debDownload  the home page's words for that .deb, after the names of the
               Debian releases it is for
  releases     the code names of the Debian releases it is built and tested
               on, and its .deb made for; all of them where it names none
  download     how the home page names the machines its download is for
  elf          words the ELF header of its program holds (readelf -h), the
               machine first, for a Linux target
  runs         the Debian architecture whose programs its tests start, where
               the kernel must run them: a Linux target's own, 32-bit Wine's
  qemu         QEMU's name for that architecture's processor, for the
               kernel's handler where it runs no such programs: a Linux
               target's is its emulator's, /usr/bin/qemu-NAME
Its system, processor and emulator are its cache variables; cpu is the
processor qemu emulates, the emulator's "-cpu" argument where it has one.
CMakePresets.json's own vendor object names the Debian releases the game is
proven on (debianReleases, each a codename and a version) and, by code name,
the one CI's machines run (machine), where the release is made.
"""

import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIELDS = ("debian", "deb", "debDownload", "releases", "download", "elf", "runs", "qemu",
          "recommends")


def fail(path, why):
    sys.exit(f"{path}: {why}")


def files(path, seen):
    """PATH and every presets file it includes, depth first, each once."""
    if path in seen:
        return
    seen.append(path)
    try:
        with open(path, encoding="utf-8") as f:
            presets = json.load(f)
    except (OSError, ValueError) as error:
        fail(path, error)
    yield path, presets
    for name in presets.get("include", []):
        yield from files(os.path.normpath(os.path.join(os.path.dirname(path), name)), seen)


def read(top):
    configure, packaged, top_presets = {}, [], None
    for path, presets in files(top, []):
        top_presets = top_presets or presets
        for preset in presets.get("configurePresets", []):
            configure[preset["name"]] = preset
        packaged += [preset["configurePreset"] for preset in presets.get("packagePresets", [])
                     if "configurePreset" in preset]

    def chain(name):
        """The preset and those it inherits from, nearest first."""
        preset = configure[name]
        inherits = preset.get("inherits", [])
        found = [preset]
        for parent in [inherits] if isinstance(inherits, str) else inherits:
            found += chain(parent)
        return found

    def first(presets, *keys):
        for preset in presets:
            value = preset
            for key in keys:
                value = value.get(key, {}) if isinstance(value, dict) else {}
            if value != {}:
                return value
        return None

    vendor = top_presets.get("vendor", {}).get("zgadywanka", {})
    releases = vendor.get("debianReleases", [])
    codenames = [release["codename"] for release in releases]
    if vendor.get("machine") not in codenames:
        fail(top, f"CI's machines' release, vendor.zgadywanka.machine, is none of its "
                  f"debianReleases ({' '.join(codenames)})")
    targets = []
    for name in packaged:
        presets = chain(name)
        target = {"preset": name}
        for key, variable in (("system", "CMAKE_SYSTEM_NAME"),
                              ("processor", "CMAKE_SYSTEM_PROCESSOR")):
            target[key] = first(presets, "cacheVariables", variable) or ""
        emulator = (first(presets, "cacheVariables", "CMAKE_CROSSCOMPILING_EMULATOR")
                    or "").split(";")
        program = os.path.basename(emulator[0])
        qemu = program.removeprefix("qemu-") if program.startswith("qemu-") else ""
        target["cpu"] = emulator[emulator.index("-cpu") + 1] if qemu and "-cpu" in emulator else ""
        for field in FIELDS:
            target[field] = first(presets, "vendor", "zgadywanka", field)
        target["packages"] = [package for preset in presets
                              for package in preset.get("vendor", {}).get("zgadywanka", {})
                              .get("packages", [])]
        target["qemu"] = target["qemu"] or qemu
        target["runs"] = target["runs"] or (target["debian"] if target["system"] == "Linux" else "")
        target["releases"] = target["releases"] or codenames
        for release in target["releases"]:
            if release not in codenames:
                fail(top, f"the target {name} names the release {release}, which is none of "
                          f"debianReleases ({' '.join(codenames)})")
        for field in ("deb", "recommends"):
            target[field] = bool(target[field])
        for field in ("debian", "debDownload", "download", "runs", "qemu"):
            target[field] = target[field] or ""
        target["elf"] = target["elf"] or []
        targets.append(target)
    return {"targets": targets, "debianReleases": releases, "machine": vendor["machine"]}


def this_release():
    """This machine's Debian release, by code name, as /etc/os-release gives it."""
    with open("/etc/os-release", encoding="utf-8") as f:
        for line in f:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


if __name__ == "__main__":
    found = read(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "CMakePresets.json"))
    json.dump(dict(found, this=this_release()), sys.stdout, ensure_ascii=False, indent=1,
              sort_keys=True)
    print()
