#!/usr/bin/env python3
"""Usage: python3 web/sha256sums.py [--json] SHA256SUMS

The one reader of a release's SHA256SUMS, for the page's maker (web/page.py
imports it) and for scripts, which get a "SUM NAME" line for each file, or
with --json {"NAME": "SUM"}. A line that sha256sum would not have written, or
a name listed twice, stops it with the file, the line's number and the line.
"""

import json
import re
import sys

# sha256sum's line: the sum, then "  " (text) or " *" (binary), then the name.
# A name with a backslash, a CR or a new line is escaped, and its line then
# starts with a backslash.
LINE = re.compile(r"(\\?)([0-9a-f]{64}) [ *](.+)", re.DOTALL)
ESCAPES = {"\\\\": "\\", "\\n": "\n", "\\r": "\r"}


class BadLine(ValueError):
    """A line of the file that is no file's sum, or a name given twice."""


def parse(text, source="SHA256SUMS"):
    """{name: sum} of each line of `text`, in the file's order; `source`
    names the file in the error of a bad line."""
    lines = text.split("\n")  # only "\n" ends a line: a CR is part of it
    if lines[-1] == "":
        lines.pop()
    found = {}
    for number, line in enumerate(lines, 1):
        matched = LINE.fullmatch(line)
        name = matched and matched[3]
        if matched and matched[1]:
            name = re.sub(r"\\.?", lambda escape: ESCAPES.get(escape[0], "\0"), name)
        if not matched or "\0" in name or (not matched[1] and "\r" in name):
            raise BadLine(f"{source}:{number} is not a line of sha256sum "
                          f"(a SHA-256, then two spaces or \" *\", then a name): {line!r}")
        if name in found:
            raise BadLine(f"{source}:{number} names {name!r} again")
        found[name] = matched[2]
    return found


def read(path):
    """{name: sum} of the SHA256SUMS at `path`."""
    with open(path, encoding="utf-8", newline="") as f:
        return parse(f.read(), path)


def main(args):
    as_json = args[:1] == ["--json"]
    if as_json:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__.splitlines()[0])
    try:
        found = read(args[0])
    except (OSError, UnicodeDecodeError, BadLine) as error:
        sys.exit(f"sha256sums.py: {error}")
    if as_json:
        print(json.dumps(found, indent=1, ensure_ascii=False))
        return
    for name, digest in found.items():
        if "\n" in name or "\r" in name:
            sys.exit(f"sha256sums.py: {args[0]} names {name!r}, which is no line: use --json")
        print(f"{digest} {name}")


if __name__ == "__main__":
    main(sys.argv[1:])
