#!/usr/bin/env python3
"""Usage: buildinfo.py header VERSION COMMIT
       buildinfo.py files FILE... (--preset PRESET | --packages PACKAGE... |
                                   --debian BUILDINFO RELEASE | --system)
       buildinfo.py differ PUBLISHED REBUILT [FILE]

The build record of a release, in deb822 stanzas with the fields of
Debian's .buildinfo, so that a rebuild months later can tell which package
of the toolchain moved; it is not one (its first lines say so): that records
one build of a Debian source package in one system, this every build of the
release, each in the Debian release it ran on. .ci/release writes it a
stanza at a time, for files SHA256SUMS lists; .ci/verify reads it. Every version is read from dpkg (or from the .buildinfo that sbuild
wrote for a Debian package), none is typed.

  header   the release's stanza: its version, commit, SOURCE_DATE_EPOCH (from
           the environment) and the Debian release and architecture of the
           machine that builds it.
  files    a stanza for the FILEs one build made, with the Debian release it
           ran on and the exact versions of the packages that made them, each
           with everything it depends on that is installed: a target's
           packages as its record names them (targets/records.py) with CMake;
           the packages named; those sbuild installed in the chroot that built
           a Debian package, as its BUILDINFO lists them, on RELEASE; or, for a
           release that recorded none, every package of the system.
  differ   the packages whose versions differ between two records, one a line,
           for the stanza that names FILE, or for the whole record.
"""

import os
import re
import subprocess
import sys

from debian import deb822

FIELD = "Installed-Build-Depends"


def fail(why):
    sys.exit(f"buildinfo: {why}")


def this_release():
    with open("/etc/os-release", encoding="utf-8") as f:
        found = re.search(r"^VERSION_CODENAME=(\S+)$", f.read(), re.MULTILINE)
    return found.group(1) if found else ""


def native():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


def installed():
    """Every installed package: (name, arch) -> (version, multi-arch, depends, provides)."""
    shown = subprocess.run(
        ["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Package}\t${Architecture}\t${Version}\t"
         "${Multi-Arch}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
        capture_output=True, text=True, check=True).stdout
    found = {}
    for line in shown.splitlines():
        status, name, arch, version, multi, depends, provides = line.split("\t")
        if status.startswith("ii"):
            found[(name, arch)] = (version, multi, depends, provides)
    return found


def closure(wanted):
    """The installed packages WANTED names (NAME or NAME:ARCH) and all they
    depend on, alternatives and virtual packages by what is installed."""
    packages, arch = installed(), native()
    providers = {}
    for (name, package_arch), (_, _, _, provides) in packages.items():
        for provided in filter(None, (p.split("(")[0].strip() for p in provides.split(","))):
            providers.setdefault(provided, []).append((name, package_arch))

    def resolve(name, wanted_arch):
        name, _, qualifier = name.partition(":")
        if qualifier not in ("", "any", "native"):
            wanted_arch = qualifier
        candidates = [(n, a) for (n, a) in packages if n == name] + providers.get(name, [])
        for key in ((name, wanted_arch), (name, "all"), (name, arch)):
            if key in candidates:
                return key
        return candidates[0] if candidates else None

    found, todo = set(), []
    for name in wanted:
        key = resolve(name, arch)
        if key is None:
            fail(f"{name} is not installed here, so what it built cannot be recorded")
        todo.append(key)
    while todo:
        key = todo.pop()
        if key in found:
            continue
        found.add(key)
        for relation in packages[key][2].split(","):
            for alternative in relation.split("|"):
                name = alternative.strip().split(" ")[0].split("(")[0]
                depender_arch = key[1] if key[1] != "all" else arch
                resolved = resolve(name, depender_arch) if name else None
                if resolved:
                    todo.append(resolved)
                    break
    return {shown(name, package_arch, arch): packages[(name, package_arch)][0]
            for name, package_arch in found}


def shown(name, package_arch, arch):
    """A package as the record names it: NAME, or NAME:ARCH for another
    architecture's."""
    return name if package_arch in (arch, "all") else f"{name}:{package_arch}"


def relations(versions):
    return ",".join(f"\n {name} (= {versions[name]})" for name in sorted(versions))


def parse_relations(text):
    """NAME (= VERSION), ... -> {NAME: VERSION}"""
    found = {}
    for entry in filter(None, (entry.strip() for entry in text.split(","))):
        matched = re.fullmatch(r"(\S+) \(= ([^)]+)\)", entry)
        if not matched:
            fail(f"not a package and its version: {entry}")
        found[matched.group(1)] = matched.group(2)
    return found


NOT_DEBIANS = """\
# The build record of zgadywanka's release: not a Debian .buildinfo. Below
# this stanza, one for each build, with the files SHA256SUMS lists that it
# made, the Debian release it ran on and every package it was made with.
"""


def header(version, commit):
    stanza = deb822.Deb822()
    stanza["Source"] = "zgadywanka"
    stanza["Version"] = version
    stanza["Commit"] = commit
    stanza["Source-Date-Epoch"] = os.environ.get("SOURCE_DATE_EPOCH") or fail(
        "SOURCE_DATE_EPOCH is not set")
    stanza["Build-Origin"] = "Debian"
    stanza["Build-Distribution"] = this_release()
    stanza["Build-Architecture"] = native()
    return stanza


def files(names, how):
    stanza = deb822.Deb822()
    stanza["Files"] = "".join(f"\n {name}" for name in names)
    stanza["Build-Distribution"] = this_release()
    if how[0] == "--preset":
        # The targets' one reader, of this tree's presets.
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                        "targets"))
        import records  # pylint: disable=import-outside-toplevel
        found = [target for target in records.read(os.path.join(records.ROOT,
                                                                 "CMakePresets.json"))["targets"]
                 if target["preset"] == how[1]]
        if not found:
            fail(f"no target's preset is named {how[1]}")
        versions = closure(found[0]["packages"] + ["cmake"])
    elif how[0] == "--packages":
        versions = closure(how[1:])
    elif how[0] == "--debian":
        with open(how[1], encoding="utf-8") as f:
            built = deb822.Deb822(f)
        stanza["Build-Distribution"] = how[2]
        stanza["Host-Architecture"] = built.get("Architecture", "")
        versions = parse_relations(built[FIELD])
    elif how[0] == "--system":
        arch = native()
        versions = {shown(name, package_arch, arch): fields[0]
                    for (name, package_arch), fields in installed().items()}
    else:
        fail(f"no way to record {how[0]}")
    stanza[FIELD] = relations(versions)
    return stanza


def read_record(path):
    with open(path, encoding="utf-8") as f:
        return list(deb822.Deb822.iter_paragraphs(f))


def differ(published, rebuilt, name=None):
    """The packages of NAME's stanza (of every stanza) whose versions differ."""
    def versions(stanzas):
        found = {}
        for stanza in stanzas:
            if name is None or name in stanza.get("Files", "").split():
                found.update(parse_relations(stanza.get(FIELD, "")))
                for field in ("Build-Distribution", "Host-Architecture"):
                    if field in stanza and "Files" in stanza:
                        found[f"({field})"] = stanza[field]
        return found
    before, after = versions(read_record(published)), versions(read_record(rebuilt))
    for package in sorted(set(before) | set(after)):
        if before.get(package) != after.get(package):
            print(f"{package}: {before.get(package, 'none')} -> {after.get(package, 'none')}")


def main(args):
    if len(args) == 3 and args[0] == "header":
        print(NOT_DEBIANS + str(header(args[1], args[2])), end="")
    elif len(args) >= 2 and args[0] == "files":
        how = next((i for i, arg in enumerate(args) if arg.startswith("--")), None)
        if how is None or how == 1:
            sys.exit(__doc__.splitlines()[0])
        print(files(args[1:how], args[how:]), end="")
    elif len(args) in (3, 4) and args[0] == "differ":
        differ(*args[1:])
    else:
        sys.exit(__doc__.split("\n\n")[0])


if __name__ == "__main__":
    main(sys.argv[1:])
