"""The web's standard audits of the built home page, served from 127.0.0.1,
with the versions tests/web/audits/package-lock.json pins (.ci/install puts
them in tests/web/audits/node_modules); Lighthouse, which times the page,
has a module of its own (web.lighthouse):

- axe-core finds no violation of the WCAG 2.0 to 2.2 A and AA rules or of its
  best practices, in light and dark, 360 pixels wide and at a desktop's
  width, before and after a won game;
- the Nu HTML checker finds no error and no warning in the page or its CSS;
- every text's colour, and every control's edge, stands out from what is
  behind it by WCAG's contrast ratios, in both colour schemes (axe does not
  check a control's edge).
"""

import json
import os
import subprocess
import unittest

from browser import BROWSERS, installed, serve
from player import EVERY_NUMBER, needs, poll, tool

needs("ZGADYWANKA_SITE", tools=("chromium", "chromedriver", "java"))
SITE = os.environ["ZGADYWANKA_SITE"]
TIMEOUT = 20


AXE = os.path.join(installed("axe-core"), "axe.min.js")
VNU = os.path.join(installed("vnu-jar"), "build", "dist", "vnu.jar")

# The rules axe holds the page to: WCAG 2.0, 2.1 and 2.2, levels A and AA, and
# its own best practices.
AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa", "best-practice"]
# Each shown element that has text of its own, as [what, its colour, the colour
# behind it, its font size in pixels, its weight], and each enabled control,
# as [what, its edge's colour, its own background, the colour behind it].
COLOURS = """
const behind = (element) => {
  for (let at = element; at; at = at.parentElement) {
    const colour = getComputedStyle(at).backgroundColor;
    if (!colour.endsWith(", 0)") && colour !== "transparent") return colour;
  }
  return getComputedStyle(document.documentElement).backgroundColor;
};
const name = (element) => element.id ? `#${element.id}` :
  `${element.tagName.toLowerCase()}.${element.className} "${element.textContent.slice(0, 30)}"`;
const shown = (element) => element.getClientRects().length > 0 &&
  getComputedStyle(element).visibility === "visible";
const texts = [...document.body.querySelectorAll("*")]
  .filter((element) => shown(element) && [...element.childNodes]
    .some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()))
  .map((element) => {
    const style = getComputedStyle(element);
    return [name(element), style.color, behind(element), parseFloat(style.fontSize),
            Number(style.fontWeight)];
  });
const controls = [...document.querySelectorAll("input, button")]
  .filter((element) => shown(element) && !element.disabled)
  .map((element) => [name(element), getComputedStyle(element).borderTopColor,
                     getComputedStyle(element).backgroundColor, behind(element.parentElement)]);
return [texts, controls];
"""


def rgb(colour):
    """The red, green and blue of a CSS colour as computed: rgb() or rgba()."""
    return [float(part) for part in colour[colour.index("(") + 1:-1].split(",")[:3]]


def contrast(one, other):
    """WCAG's contrast ratio of two colours."""
    def luminance(colour):
        linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4
                  for c in rgb(colour)]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    light, dark = sorted((luminance(one), luminance(other)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


class Audits(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.url = cls.server.__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)

    def test_nu_html_checker(self):
        done = subprocess.run(
            [tool("java"), "-Dnu.validator.servlet.allow-forbidden-hosts=true", "-jar", VNU,
             "--also-check-css", "--format", "json", self.url, self.url + "zgadywanka.css"],
            capture_output=True, text=True, timeout=300, check=False)
        self.assertEqual(json.loads(done.stderr or done.stdout)["messages"], [])


# Each state the page is audited in: both colour schemes, a phone's width and
# a desktop's, before a game and after a win.
STATES = [(scheme, width, stage) for scheme in ("light", "dark") for width in (360, 1280)
          for stage in ("before a game", "after a win")]


class InChromium(unittest.TestCase):
    """axe and the contrast ratios, in Chromium with its emulation of colour
    schemes and screens."""

    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.url = cls.server.__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)
        cls.browser = BROWSERS[0]()
        cls.addClassCleanup(cls.browser.close)
        with open(AXE, encoding="utf-8") as f:
            cls.axe = f.read()

    def enter(self, scheme, width, stage):
        """Loads the page in a colour scheme at a width, before a game or after a win."""
        self.browser.scheme(scheme)
        if width == 360:
            self.browser.phone(360, 740)
        else:
            self.browser.desktop(width, 900)
        self.browser.open(self.url)
        poll(lambda: "Sprobuj" in self.browser.script(
            "return document.getElementById('transcript').textContent;"),
            TIMEOUT, lambda: "the first prompt")
        if stage == "after a win":
            self.win()

    def win(self):
        """Wins the game on the page: every number from 1 to 150 on one line."""
        self.browser.script("const field = document.getElementById('guess');"
                            "field.value = arguments[0];"
                            "document.getElementById('guess-form').requestSubmit();",
                            EVERY_NUMBER.decode().replace("\n", " "))
        poll(lambda: self.browser.script("return document.getElementById('status').textContent;")
             .startswith("Koniec gry"), TIMEOUT, lambda: "the win")

    def test_axe(self):
        for state in STATES:
            with self.subTest(state=state):
                self.enter(*state)
                violations = self.browser.script(
                    self.axe + "\nreturn axe.run(document, {runOnly: {type: 'tag', values: "
                    "arguments[0]}}).then((result) => result.violations.map((violation) =>"
                    " [violation.id, violation.impact, violation.nodes.map((node) =>"
                    " node.target.join(' '))]));", AXE_TAGS)
                self.assertEqual(violations, [])

    def test_contrast(self):
        for state in STATES:
            with self.subTest(state=state):
                self.enter(*state)
                texts, controls = self.browser.script(COLOURS)
                for what, colour, background, size, weight in texts:
                    large = size >= 24 or (size >= 18.66 and weight >= 700)
                    self.assertGreaterEqual(contrast(colour, background), 3 if large else 4.5,
                                            f"the text of {what}, {colour} on {background}")
                self.assertTrue(controls)
                for what, edge, own, background in controls:
                    self.assertGreaterEqual(
                        max(contrast(edge, background), contrast(own, background)), 3,
                        f"the edge of {what}, {edge} or {own} on {background}")


if __name__ == "__main__":
    unittest.main()
