#!/usr/bin/env python3
"""Measures the home page in headless Chromium and prints a table.

Usage: /usr/bin/python3 bench/web.py [SITE]   (default: build-web/site, made by
`cmake --workflow --preset web`)
Needs chromium, chromium-driver and python3-selenium (Debian's, so Debian's
python3). The page is served from 127.0.0.1 and loaded afresh each time, as
a first visit (the browser keeps nothing of the site: no cache, no service
worker) and as a repeat visit (its files come from what the page keeps
after one visit): the first prompt is timed from the start of navigation
and against the page's load event; each answer from the Enter key's event,
typed as a player types it, to the answer's line in the page and to the next
frame after it, and the page's own part of that, from the key's reaching the
page. The goals: the first prompt at most 100 ms after navigation starts,
on a first visit at or before the load event, on a repeat visit within a
frame (16 ms) of it; each answer within one frame. Figures are medians and
worst cases; a goal is met by the median. Exits with status 1, naming each,
when a goal is missed.

The repeat visit's prompt comes after the load event, and nothing in the
page can mend that: Chromium hands the page the module's response only
after it has drawn the page's first frame, and then fires the load event
before the compiled module can come back. A `fetch` does not hold the load
event; only images, styles and fonts do. Preloading the module and
compiling it as it arrives is what brings the prompt within a frame of it.

Thirty loads, not ten: the first loads after the browser starts are the
slowest, so that the medians of runs of ten differ from run to run more
than those of thirty. The worst first visit is one of those first loads.
"""

import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests"), os.path.join(HERE, "..", "tests", "web")]
from browser import ENTER, Chromium, serve  # noqa: E402  (the tests' own helpers)
from player import poll  # noqa: E402

LOADS = 30
GUESSES = 20

# Before any script of the page: the time at which the first prompt is shown.
WATCH_FIRST_PROMPT = """
new MutationObserver((changes, observer) => {
  const transcript = document.getElementById("transcript");
  if (transcript && transcript.textContent.includes("Sprobuj")) {
    window.firstPrompt = performance.now();
    observer.disconnect();
  }
}).observe(document, { childList: true, subtree: true });
"""
# For the next Enter: its event's time, the time its answer is shown, and the
# time of the frame after that.
WATCH_ANSWER = """
const transcript = document.getElementById("transcript");
window.answer = {};
document.getElementById("guess").onkeydown = (event) => {
  if (event.key === "Enter") {
    window.answer.enter = event.timeStamp; // when the browser took the key
    window.answer.handled = performance.now(); // when the page is given it
  }
};
new MutationObserver((changes, observer) => {
  if ([...transcript.children].some((line) => line.className === "game" &&
                                    line.previousElementSibling?.className === "you")) {
    window.answer.shown = performance.now();
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(
      () => { window.answer.painted = performance.now(); }));
  }
}).observe(transcript, { childList: true });
for (const line of transcript.querySelectorAll(".you")) line.className = "you seen";
"""


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build-web", "site")
    browser = Chromium()
    browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                   {"source": WATCH_FIRST_PROMPT})
    visits = {"first": ([], []), "repeat": ([], [])}  # prompts and their lead on load
    shown, work, painted = [], [], []
    try:
        with serve(site) as url:
            for visit in ["first"] * LOADS + ["repeat"] * LOADS:
                if visit == "first":  # nothing of the site is left in the browser
                    browser.open("about:blank")
                    browser.driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
                        "origin": url.rstrip("/"), "storageTypes": "all"})
                    browser.driver.execute_cdp_cmd("Network.clearBrowserCache", {})
                elif not visits["repeat"][0]:  # the files are kept once the worker has them
                    poll(lambda: browser.script("return !!navigator.serviceWorker.controller;"),
                         10, lambda: "the service worker")
                browser.open(url)
                prompt, load = poll(lambda: browser.script(
                    "const [nav] = performance.getEntriesByType('navigation');"
                    "return window.firstPrompt && nav.loadEventEnd"
                    " && [window.firstPrompt, nav.loadEventEnd];"), 10,
                    lambda: "the first prompt and the load event")
                visits[visit][0].append(prompt)
                visits[visit][1].append(prompt - load)
            for guess in range(GUESSES):
                browser.script(WATCH_ANSWER)
                browser.type("#guess", f"{200 + guess}{ENTER}")  # too large: the game goes on
                times = poll(lambda: browser.script(
                    "return window.answer.painted && window.answer;"), 10, lambda: "an answer")
                shown.append(times["shown"] - times["enter"])
                work.append(times["shown"] - times["handled"])
                painted.append(times["painted"] - times["enter"])
    finally:
        browser.close()

    # Each row: the measure, its figures, its goal and the largest median
    # that meets it (None: no goal).
    rows = []
    load_goal = {"first": ("at or before it", 0), "repeat": ("within 16 ms of it", 16)}
    for visit, (first, after_load) in visits.items():
        rows += [
            (f"{visit} visit, {LOADS} loads: first prompt after navigation starts", first,
             "at most 100 ms", 100),
            ("  first prompt after the load event (negative: before it)", after_load,
             *load_goal[visit]),
        ]
    rows += [
        (f"Enter to the answer's line, {GUESSES} guesses", shown, "within 16 ms", 16),
        ("  of which the page's own work, from the key's handling", work, "", None),
        ("Enter to the frame after the answer", painted, "", None),
    ]
    width = max(len(name) for name, _, _, _ in rows)
    print(f"{'measure':<{width}}  {'median / worst':<18}  target")
    missed = []
    for name, values, target, most in rows:
        median = statistics.median(values)
        figure = f"{median:.1f} / {max(values):.1f} ms"
        mark = "" if most is None else " (met)" if median <= most else " (MISSED)"
        print(f"{name:<{width}}  {figure:<18}  {target}{mark}")
        if most is not None and median > most:
            missed.append(f"{name.strip()}: median {median:.1f} ms, goal {target}")
    for line in missed:
        print(f"bench: goal missed: {line}", file=sys.stderr)
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
