#!/usr/bin/env python3
"""Usage: write-notices.py MAP BUILD OUT PROGRAM VERSION [--dynamic]

Writes OUT, the notices of the libraries linked into the program PROGRAM,
from the linker's map MAP, so that a download that holds the program carries
what their licences ask of it. Nothing here names a library: they are the
files the link took code from, as the map shows them (GNU ld's and lld's
alike): every object file given by an absolute path, and every archive a
member of which was linked in. The game's own objects, in the build folder
BUILD, are not among them.

Each such file is found in the Debian package that installed it (dpkg-query
-S), and OUT gives, package by package, its version, the Debian source
package its code was built from, the files linked, and its copyright file
whole: the library's notices and licence. The licence texts those files
refer to (/usr/share/common-licenses) follow, each once. A file that no
package installed, or a package without a copyright file, fails the build:
its notice cannot be found. The code's source package is the package's own,
but for a cross toolchain's package P-ARCH-cross, which Debian builds from
P's source at the version its Built-Using field gives.

The same facts go to OUT.json, for the release's bill of materials
(.ci/sbom.py), so that the two cannot disagree: the Debian release, and each
package with its version and architecture, its code's source and version,
the files linked, and its licences as one SPDX expression (spdx() below):
every licence of the copyright file's paragraphs for the source folders that
the linked files name (or of all but Debian's packaging, where they name
none); for a file that is not machine-readable, the main licence its text
gives: the GCC runtime's exception, or the GNU Lesser General Public License.

A download carries notices and nothing else: a library whose copyright file
gives first the GNU Lesser (or Library) General Public License (the
"Files: *" licence of a machine-readable one, as python3-debian reads it)
fails the build too, as that licence asks more of a program that holds it
than a notice: the library's source beside it, and the means to relink it.
With --dynamic, the program links those libraries dynamically and is
published with its source (the Debian package): what it holds of them is
their start files and archive members alone, which the OUT.json lists.
"""

import json
import os
import re
import subprocess
import sys

from debian import copyright as dep5
from license_expression import get_spdx_licensing

LICENSING = get_spdx_licensing()
# A source file's path, as the objects' debugging and file symbols name it.
SOURCE_PATH = re.compile(rb"(?<![A-Za-z0-9_.+/-])(?:\./)?([A-Za-z0-9_+-][A-Za-z0-9_.+-]*)/"
                         rb"[A-Za-z0-9_./+-]*\.(?:c|cc|cpp|S|s)(?![A-Za-z0-9_])")

RULE = "=" * 72
LINE = "-" * 72


def fail(why):
    sys.exit(f"notices: {why}")


def linked(map_file, build):
    """The files the link took code from, sorted, each once."""
    found = set()
    with open(map_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            for match in re.finditer(r"(?:^|[ \t])(/[^ \t():]+\.a)\(", line):
                found.add(match.group(1))
            for match in re.finditer(r"(?:^|[ \t])(/[^ \t():]+\.o(?:bj)?)(?=[ \t]|:\(|$)", line):
                found.add(match.group(1))
    build = os.path.normpath(build)
    return sorted(path for path in map(os.path.normpath, found)
                  if os.path.commonpath([path, build]) != build)


def owner(path):
    """The Debian package that installed `path`: dpkg-query -S prints
    "PACKAGE[, PACKAGE]: PATH"."""
    done = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True, check=False)
    for entry in done.stdout.splitlines() if done.returncode == 0 else []:
        if entry.endswith(f": {path}") and not entry.startswith("diversion "):
            return entry[:-len(f": {path}")].split(",")[0]
    return None


def first_licence(text):
    """The licence a copyright file gives first: its main one."""
    try:
        parsed = dep5.Copyright(text.splitlines(keepends=True), strict=False)
    except dep5.NotMachineReadableError:
        flat = " ".join(text.split())
        found = re.search(r"GNU (Lesser |Library )?General Public License", flat)
        return found.group(0) if found else ""
    for paragraph in parsed.all_files_paragraphs():
        if paragraph.files == ("*",) and paragraph.license:
            return paragraph.license.synopsis
    return ""


def spdx(short):
    """A copyright file's licence (DEP-5's short names, and, or, with) as an
    SPDX expression, as license-expression reads it. DEP-5 leaves out SPDX's
    ".0" (GPL-3+ is GPL-3.0+) and calls MIT Expat; a name SPDX has no id for
    is LicenseRef-NAME."""
    def key(name):
        if name.lower() in ("and", "or", "with"):
            return name.upper()
        if name.lower() == "expat":
            return "MIT"
        for candidate in (name, re.sub(r"-([0-9]+)(\+?)$", r"-\1.0\2", name)):
            if not LICENSING.unknown_license_keys(candidate):
                return LICENSING.parse(candidate).render("{symbol.key}")
        return "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]", "-", name)
    if not re.fullmatch(r"[A-Za-z0-9.+_ -]+", short):
        fail(f"not a licence that an SPDX expression can say: {short}")
    return " ".join(key(word) for word in short.split())


def expression_of(text, files, every=True):
    """Every licence of the code FILES took from the package whose copyright
    file is TEXT, as one SPDX expression. Where FILES name none of its source
    folders, that is every paragraph's licence, or with EVERY false (start
    files, whose sources a dynamically linked program does not name) those of
    its paragraphs for every file alone."""
    try:
        parsed = dep5.Copyright(text.splitlines(keepends=True), strict=False)
    except dep5.NotMachineReadableError:
        flat = " ".join(text.split())
        gcc = re.search(r"GNU General Public License \(v([0-9]+) or later\) with version "
                        r"([0-9.]+) of the GCC Runtime Library Exception", flat)
        if gcc:
            return f"GPL-{gcc.group(1)}.0-or-later WITH GCC-exception-{gcc.group(2)}"
        lesser = re.search(r"GNU (?:Lesser|Library) General Public License as published by the "
                           r"Free Software Foundation; either version ([0-9.]+) of the License, "
                           r"or \(at your option\) any later version", flat)
        if not lesser:
            fail(f"no licence can be read from the copyright file of {';'.join(files)}")
        number = lesser.group(1) if "." in lesser.group(1) else f"{lesser.group(1)}.0"
        return f"LGPL-{number}-or-later"
    named = set()
    for path in files:
        with open(path, "rb") as f:
            named.update(m.group(1).decode() for m in SOURCE_PATH.finditer(f.read()))
    paragraphs = [p for p in parsed.all_files_paragraphs()
                  if p.license and not all(f.startswith("debian/") for f in p.files)]
    held = [p for p in paragraphs
            if p.files == ("*",) or any(f.split("/")[0] in named for f in p.files)]
    if every and len(held) == sum(p.files == ("*",) for p in paragraphs):
        held = paragraphs
    found = []
    for paragraph in held:
        expression = spdx(paragraph.license.synopsis)
        if expression not in found:
            found.append(expression)
    joined = " AND ".join(f"({e})" if " OR " in e else e for e in found)
    return str(LICENSING.dedup(LICENSING.parse(joined)))


def main(map_file, build, out, program, version, dynamic=False):
    files = {}
    for path in linked(map_file, build):
        package = owner(path) or owner(os.path.realpath(path))
        if not package:
            fail(f"{path} is linked into {program}, but no Debian package installed it, so its "
                 "notice and licence cannot be found")
        files.setdefault(package, []).append(path)
    if not files:
        fail(f"{map_file} shows no library linked into {program}")

    sections, copyrights, licences, components = [], [], set(), []
    for package in sorted(files):
        fields = subprocess.run(
            ["dpkg-query", "-W",
             "-f=${Package}\n${Version}\n${source:Package}\n${source:Version}\n${Architecture}\n"
             "${Built-Using}", package],
            capture_output=True, text=True, check=True).stdout.split("\n")
        name, package_version, source, source_version, arch = fields[:5]
        built_using = fields[5] if len(fields) > 5 else ""
        copyright_file = f"/usr/share/doc/{name}/copyright"
        if not os.path.exists(copyright_file):
            fail(f"{package} has no {copyright_file}: the notice of what {program} links from it "
                 f"({';'.join(files[package])}) cannot be found")
        with open(copyright_file, encoding="utf-8") as f:
            text = f.read()
        # Packages of one source may share one copyright file, given once.
        real = os.path.realpath(copyright_file)
        copyright_text = f"{copyright_file}:\n\n{text}"
        if real in copyrights:
            copyright_text = f"{copyright_file}: the same file as {real}, given above.\n"
        copyrights.append(real)

        # The source package of its code.
        code, code_version = source, source_version
        cross = re.fullmatch(r"(.+)-[a-z0-9]+-cross", name)
        if cross:
            native = cross.group(1)
            shown = subprocess.run(["apt-cache", "show", "--no-all-versions", native],
                                   capture_output=True, text=True, check=False).stdout
            named = re.search(r"(?:^|\n)Source: ([^ \n]+)", shown)
            code = named.group(1) if named else native
            used = re.search(rf"(?:^|, ){re.escape(code)} \(= ([^)]+)\)", built_using)
            if not used:
                fail(f"{name} names no version of {code} in its Built-Using ({built_using}), so "
                     "the source of its code is not known")
            code_version = used.group(1)

        built = f"\nbuilt using {built_using}" if built_using else ""
        sections.append(f"\n{RULE}\n{name} {package_version}, code of {code} {code_version}"
                        f" (Debian's source package {source} {source_version}{built})\n"
                        f"linked into {program} from:\n  " + "\n  ".join(files[package]) +
                        f"\n{LINE}\n{copyright_text}")

        # The licence texts it refers to.
        for licence in re.findall(r"/usr/share/common-licenses/[A-Za-z0-9+_.-]*[A-Za-z0-9+_-]",
                                  text):
            if os.path.exists(licence):
                licences.add(os.path.realpath(licence))

        first = first_licence(text)
        if re.search(r"Lesser|Library|LGPL", first) and not dynamic:
            fail(f"{program} holds code of {code} ({';'.join(files[package])}), which is under "
                 f"the LGPL ({first}): that licence asks for the library's source and a way to "
                 "relink beside the program, which no download carries. Link another library, "
                 "or link it dynamically")
        components.append({"package": name, "version": package_version, "architecture": arch,
                           "code": code, "codeVersion": code_version,
                           "licence": expression_of(text, files[package], not dynamic),
                           "files": files[package]})

    text = (f"Zgadywanka {version}: the libraries linked into {program}\n\n"
            f"Besides the game's own code, under its licence (LICENSE), {program}\n"
            "holds code of the libraries below, linked into it when it was built from\n"
            f"Debian's packages {', '.join(sorted(files))}.\n"
            "For each package: its version, the source its code was built from, the\n"
            "files linked, and its copyright file, which gives the library's notices\n"
            "and licences. The licence texts those files refer to follow at the end.\n"
            + "".join(sections))
    for licence in sorted(licences):
        with open(licence, encoding="utf-8") as f:
            text += f"\n{RULE}\n{licence}:\n\n{f.read()}"
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    with open(f"{out}.json", "w", encoding="utf-8") as f:
        # The Debian release built on, as the targets' one reader gives it to the build.
        with open(os.path.join(build, "targets.json"), encoding="utf-8") as facts:
            facts = json.load(facts)
        versions = {release["codename"]: release["version"] for release in facts["debianReleases"]}
        distro = f"debian-{versions.get(facts['this'], facts['this'])}"
        json.dump({"program": program, "distro": distro, "components": components}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) not in (6, 7) or sys.argv[6:] not in ([], ["--dynamic"]):
        sys.exit(__doc__.splitlines()[0])
    main(*sys.argv[1:6], dynamic=sys.argv[6:] == ["--dynamic"])
