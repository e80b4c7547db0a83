"""Lighthouse, at the version tests/web/audits/package-lock.json pins, on the
built home page served from 127.0.0.1, as a phone with its default
throttling: 100 in performance, accessibility, best practices and SEO, each
the median of three runs. It times the page, so it runs with nothing beside
it (its label timed, and the lighthouse workflow).
"""

import json
import os
import statistics
import subprocess
import tempfile
import unittest

from browser import installed, serve
from player import needs, tool

needs("ZGADYWANKA_SITE", tools=("chromium", "node"))
SITE = os.environ["ZGADYWANKA_SITE"]
LIGHTHOUSE = os.path.join(installed("lighthouse"), "cli", "index.js")


class Lighthouse(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = serve(SITE)
        cls.url = cls.server.__enter__()
        cls.addClassCleanup(cls.server.__exit__, None, None, None)

    def lighthouse(self):
        """One Lighthouse run on a phone: its category scores, and what
        kept each audit below full marks."""
        with tempfile.TemporaryDirectory() as tmp:
            report = os.path.join(tmp, "report.json")
            done = subprocess.run(
                [tool("node"), LIGHTHOUSE, self.url, "--quiet", "--output=json",
                 f"--output-path={report}",
                 "--only-categories=performance,accessibility,best-practices,seo",
                 "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
                env=dict(os.environ, CHROME_PATH=tool("chromium"), HOME=tmp),
                capture_output=True, text=True, timeout=300, check=False)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(report, encoding="utf-8") as f:
                result = json.load(f)
        scores = {name: category["score"] for name, category in result["categories"].items()}
        short = [f"{name}: {audit.get('displayValue', audit['score'])}"
                 for name, audit in result["audits"].items()
                 if audit.get("score") is not None and audit["score"] < 1
                 and audit["scoreDisplayMode"] in ("binary", "numeric", "metricSavings")]
        return scores, short

    def test_lighthouse_on_a_phone(self):
        # The performance score moves from run to run with what else the
        # machine is doing; as Lighthouse's own guidance on variability
        # advises, each category is judged by its median over three runs.
        runs = [self.lighthouse() for _ in range(3)]
        scores = {name: statistics.median(scores[name] for scores, _ in runs)
                  for name in runs[0][0]}
        self.assertEqual(scores, dict.fromkeys(scores, 1), runs)
        self.assertEqual(len(scores), 4, scores)


if __name__ == "__main__":
    unittest.main()
