#!/usr/bin/env python3
"""Usage: sbom.py OUT VERSION FILE[=COMPONENTS]...

The release's bill of materials, OUT, as CycloneDX 1.6 JSON for scanners and
distributors: each FILE with its SHA-256 and the libraries linked into it,
from COMPONENTS, the NOTICES.json its build wrote with its NOTICES, so the two
agree. It lists no build record, and a rebuild writes it byte for byte.
"""

import datetime
import hashlib
import importlib.util
import json
import os
import sys
import urllib.parse
import uuid

from debian import copyright
from debian.debian_support import Version

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The notices' reader of Debian's licence names, for the game's own.
_spec = importlib.util.spec_from_file_location(
    "notices", os.path.join(ROOT, "cmake", "scripts", "write-notices.py"))
notices = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(notices)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def licence():
    """The game's own licence, as its Debian copyright file gives it for all its files."""
    with open(os.path.join(ROOT, "debian", "copyright"), encoding="utf-8") as f:
        parsed = copyright.Copyright(f)
    return notices.spdx(parsed.find_files_paragraph("main.cpp").license.synopsis)


def component(download, part, distro):
    """A library linked into a download, as Debian packaged it."""
    purl = (f"pkg:deb/debian/{part['package']}@{urllib.parse.quote(part['version'], safe=':')}"
            f"?arch={part['architecture']}&distro={distro}")
    return {
        "type": "library",
        "bom-ref": f"{download}#{part['package']}:{part['architecture']}",
        "name": part["code"],
        "version": Version(part["version"]).upstream_version,
        "licenses": [{"expression": part["licence"]}],
        "purl": purl,
        "properties": [{"name": "zgadywanka:debian-package",
                        "value": f"{part['package']} {part['version']}"},
                       {"name": "zgadywanka:debian-source",
                        "value": f"{part['code']} {part['codeVersion']}"}]
                      + [{"name": "zgadywanka:linked-from", "value": path}
                         for path in part["files"]],
    }


def main(out, version, files):
    downloads = []
    for given in files:
        path, _, components = given.partition("=")
        name = os.path.basename(path)
        if name.endswith(".buildinfo"):
            sys.exit(f"sbom: {name} is the build record, which the bill does not list, so that "
                     "it does not change when only the record does")
        entry = {
            "type": "file",
            "bom-ref": name,
            "name": name,
            "version": version,
            "hashes": [{"alg": "SHA-256", "content": sha256(path)}],
        }
        if components:
            with open(components, encoding="utf-8") as f:
                parts = json.load(f)
            entry["description"] = f"holds {parts['program']}, the game linked with the below"
            entry["components"] = [component(name, part, parts["distro"])
                                   for part in parts["components"]]
        downloads.append(entry)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH")
                or sys.exit("sbom: SOURCE_DATE_EPOCH is not set"))
    when = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
    sums = "".join(f"{entry['hashes'][0]['content']}  {entry['name']}\n" for entry in downloads)
    bom = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": uuid.uuid5(uuid.NAMESPACE_URL, f"zgadywanka {version}\n{sums}").urn,
        "version": 1,
        "metadata": {
            "timestamp": when.strftime("%Y-%m-%dT%H:%M:%SZ"),
            "component": {
                "type": "application",
                "bom-ref": "zgadywanka",
                "name": "zgadywanka",
                "version": version,
                "licenses": [{"expression": licence()}],
            },
        },
        "components": downloads,
    }
    with open(out, "w", encoding="utf-8") as f:
        json.dump(bom, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__.splitlines()[0])
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
