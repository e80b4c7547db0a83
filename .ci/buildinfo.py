#!/usr/bin/env python3
"""Usage: buildinfo.py header VERSION COMMIT
       buildinfo.py files FILE... (--preset PRESET | --packages PACKAGE... |
                                   --debian BUILDINFO RELEASE)
       buildinfo.py differ PUBLISHED REBUILT [FILE]

The build record of a release, so that a rebuild can tell which package that
made a file moved: deb822 stanzas with Debian's .buildinfo's fields, though no
.buildinfo (its first lines say so). header is the release's stanza; files a
build's, with the packages it names and all they depend on, at dpkg's versions
(sbuild's, for a Debian package); differ prints the versions that moved.
"""

import os
import re
import subprocess
import sys

from debian import deb822

# The targets' one reader, of this tree's presets, which knows this machine's release too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "targets"))
import records  # noqa: E402 pylint: disable=wrong-import-position

FIELD = "Installed-Build-Depends"


def fail(why):
    sys.exit(f"buildinfo: {why}")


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
    stanza["Build-Distribution"] = records.this_release()
    stanza["Build-Architecture"] = native()
    return stanza


def files(names, how):
    stanza = deb822.Deb822()
    stanza["Files"] = "".join(f"\n {name}" for name in names)
    stanza["Build-Distribution"] = records.this_release()
    if how[0] == "--preset":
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
    else:
        fail(f"no way to record {how[0]}")
    stanza[FIELD] = relations(versions)
    return stanza


def read_record(path):
    with open(path, encoding="utf-8") as f:
        return list(deb822.Deb822.iter_paragraphs(f))


def differ(published, rebuilt, name=None):
    """The packages of NAME's stanza (of each stanza) whose versions differ, each once."""
    def versions(stanzas, file):
        found = {}
        for stanza in stanzas:
            if file in stanza.get("Files", "").split():
                found.update(parse_relations(stanza.get(FIELD, "")))
                for field in ("Build-Distribution", "Host-Architecture"):
                    if field in stanza:
                        found[f"({field})"] = stanza[field]
        return found
    before, after = read_record(published), read_record(rebuilt)
    names = [name] if name else sorted({file for stanza in before + after
                                        for file in stanza.get("Files", "").split()})
    lines = set()
    for file in names:
        old, new = versions(before, file), versions(after, file)
        lines |= {f"{package}: {old.get(package, 'none')} -> {new.get(package, 'none')}"
                  for package in set(old) | set(new) if old.get(package) != new.get(package)}
    for line in sorted(lines):
        print(line)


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
