"""Makes the home page, index.html, from web/index.html.in.

Usage: page.py TEMPLATE OUT --news ITEMS --targets JSON [--downloads DIR] [--fact NAME=VALUE]...

Each @NAME@ of the template is replaced by a fact given with --fact (the
build gives the game's name, summaries, version, copyright line and the
screenshot's size, each from where it is set), by the news for players
written as HTML (ITEMS: the players' items of NEWS's newest entry, one a
line, as cmake/scripts/print-news.cmake writes them), by the Debian
releases, by which Windows
each installer is for, or by the list of downloads. The releases and the words for each target's downloads are read
from the build's targets.json (targets/records.py), so from the
targets' records in the presets. With --downloads, that list is every file of a release in
DIR, with its size and the SHA-256 that the release's SHA256SUMS gives it
(read by sha256sums.py);
a file there that the page has no words for stops the build, so that no
download goes unlisted. Without it, the page
says that its downloads come with a release. Standard library only.
"""

import argparse
import html
import json
import os
import re
import sys

import sha256sums  # beside this file

# The kinds of file each system's targets ship, as CPack names them.
PACKAGES = {
    "Windows": [(".msi", "instalator .msi"),
                (".zip", "archiwum .zip do uruchomienia bez instalacji")],
    "Linux": [(".tar.gz", "archiwum .tar.gz do uruchomienia bez instalacji")],
}
# The files of a release that are no one target's: the game's source, the
# notes, the build record, the bill of materials, the sums, their signature
# and the key that signs them and the Debian repository.
SOURCES = [
    (r"^zgadywanka-[^-]+\.tar\.gz$", "Kod źródłowy", "archiwum .tar.gz"),
    (r"^zgadywanka_[^_]+\.dsc$", "Pakiet źródłowy Debiana", "opis .dsc"),
    (r"^zgadywanka_[^_]+\.tar\.xz$", "Pakiet źródłowy Debiana", "archiwum .tar.xz"),
    (r"-notes\.txt$", "Informacje o wydaniu", "tekst"),
    (r"^zgadywanka-[^-]+\.buildinfo$",
     "Zapis budowania: wersje pakietów Debiana, z których powstał każdy plik", "tekst"),
    (r"^zgadywanka-[^-]+\.cdx\.json$",
     "Wykaz składników każdego pliku (SBOM) w formacie CycloneDX", "JSON"),
    (r"^SHA256SUMS$", "Sumy kontrolne SHA-256", "tekst"),
    (r"^SHA256SUMS\.asc$", "Podpis sum kontrolnych kluczem wydań", "podpis OpenPGP"),
    (r"^zgadywanka\.asc$", "Klucz publiczny wydań, którym apt sprawdza pakiety", "klucz OpenPGP"),
]


def fail(text):
    sys.exit(f"page.py: {text}")


def read_items(path):
    """The players' items, one a line; none, for a version that changes
    nothing they meet."""
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip()]


def debian_releases(targets, codenames=None):
    """The Debian releases (those of `codenames`, if given), as a Polish reader
    lists them: Debian 12 i 13."""
    versions = [release["version"] for release in targets["debianReleases"]
                if codenames is None or release["codename"] in codenames]
    if len(versions) > 1:
        versions = [", ".join(versions[:-1]), versions[-1]]
    return "Debian " + " i ".join(versions)


def kinds(targets):
    """What each file of a release is, in the order the page lists them: a
    pattern of its name (made by CPack, by dpkg or by `git archive`), what it
    is for, and what kind of file it is. Each target's words are its preset's,
    which the build hands over in targets.json."""
    found = []
    debs = [target for target in targets["targets"] if target["deb"]]
    for system, packages in PACKAGES.items():
        ours = [target for target in targets["targets"] if target["system"] == system]
        for suffix, kind in packages:
            found += [(f"-{system}-{re.escape(target['processor'])}{re.escape(suffix)}$",
                       target["download"], kind) for target in ours]
        if system == "Windows":  # the installers and archives first, then Debian's packages
            found += [(f"_{target['debian']}\\.deb$",
                       f"{debian_releases(targets, target['releases'])} {target['debDownload']} "
                       f"({target['debian']})", "pakiet .deb") for target in debs]
    return found + SOURCES


def windows_installers(targets):
    """Which Windows installer is for which Windows: x86: Windows 32-bitowy, ..."""
    return ", ".join(f"{target['processor']}: {target['download']}"
                     for target in targets["targets"] if target["system"] == "Windows")


def news_html(items):
    """The news for players, in their words, or that there is none."""
    if not items:
        return "<p>Ta wersja nie zmienia niczego, co widać w grze.</p>"
    return "<ul>\n" + "".join(f"<li>{html.escape(item)}</li>\n" for item in items) + "</ul>"


def size_text(size):
    """A file's size as a Polish reader writes it: 27,9 KiB."""
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale:
            return f"{size / scale:.1f}".replace(".", ",") + f"\u00a0{unit}"
    return f"{size}\u00a0B"


def sums(folder):
    """The SHA-256 of each file that the release's SHA256SUMS lists, by name."""
    try:
        return sha256sums.read(os.path.join(folder, "SHA256SUMS"))
    except FileNotFoundError:
        return {}
    except sha256sums.BadLine as error:
        fail(error)


def downloads_html(folder, targets):
    if folder is None:
        return ("<p>Pliki do pobrania są częścią wydania, a ta kopia strony powstała bez nich. "
                "Grę można też zbudować ze źródeł, jak opisano niżej.</p>")
    # Its folders are the Debian repository's (dists/), which apt reads, not players.
    names = sorted(name for name in os.listdir(folder)
                   if not os.path.isdir(os.path.join(folder, name)))
    summed = sums(folder)
    rows = []
    for pattern, what, kind in kinds(targets):
        for name in [name for name in names if re.search(pattern, name)]:
            names.remove(name)
            size = size_text(os.path.getsize(os.path.join(folder, name)))
            summed_text = f"<br><code>{summed[name]}</code>" if name in summed else ""
            rows.append(f"<li><a href=\"{html.escape(name)}\">{html.escape(name)}</a>"
                        f"<br>{html.escape(what)}, {kind}, {size}{summed_text}</li>")
    if names:
        fail(f"the page has no words for these files of {folder}: {', '.join(names)}")
    return "<ul class=\"downloads\">\n" + "\n".join(rows) + "\n</ul>"


def main():
    parser = argparse.ArgumentParser(description="Makes the home page.")
    parser.add_argument("template")
    parser.add_argument("out")
    parser.add_argument("--news", required=True)
    parser.add_argument("--targets", required=True)
    parser.add_argument("--downloads")
    parser.add_argument("--fact", action="append", default=[], metavar="NAME=VALUE")
    args = parser.parse_args()

    facts = {}
    for fact in args.fact:
        name, _, value = fact.partition("=")
        facts[name] = html.escape(value)
    with open(args.targets, encoding="utf-8") as f:
        targets = json.load(f)
    facts.update(news=news_html(read_items(args.news)),
                 downloads=downloads_html(args.downloads, targets),
                 debian=html.escape(debian_releases(targets, {
                     release for target in targets["targets"] if target["deb"]
                     for release in target["releases"]})),
                 windows=html.escape(windows_installers(targets)))

    def fill(match):
        if match[1] not in facts:
            fail(f"{args.template} names @{match[1]}@, which is not given")
        return facts[match[1]]

    with open(args.template, encoding="utf-8") as f:
        page = re.sub(r"@([a-z_]+)@", fill, f.read())
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
