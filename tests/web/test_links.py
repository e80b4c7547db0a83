"""Every link of the home page resolves where the page is served: each file
it loads or links to, over HTTP from the page's own folder, and each
fragment to an element of the page. Run by the web workflow on the built
site, and by the release on the release's folder (ZGADYWANKA_SITE), where
the page links to every download."""

import os
import unittest

from browser import Chromium, serve
from player import needs

needs("ZGADYWANKA_SITE", tools=("chromium", "chromedriver"))

# Each link as [address, answer]: the HTTP status of a file, whether a
# fragment names an element of the page.
CHECK = """
return (async () => {
  const links = [...document.querySelectorAll("[href], [src]")]
    .map((element) => element.getAttribute("href") ?? element.getAttribute("src"));
  return Promise.all(links.map(async (link) => {
    if (link.startsWith("#")) {
      return [link, document.getElementById(link.slice(1)) !== null];
    }
    const response = await fetch(link, { method: "HEAD" });
    return [link, response.status];
  }));
})();
"""


class Links(unittest.TestCase):

    def test_every_link_resolves(self):
        browser = Chromium()
        self.addCleanup(browser.close)
        with serve(os.environ["ZGADYWANKA_SITE"]) as url:
            browser.open(url)
            links = browser.script(CHECK)
        self.assertIn(["zgadywanka.css", 200], links)
        for link, answer in links:
            self.assertIn(answer, (200, True), link)


if __name__ == "__main__":
    unittest.main()
