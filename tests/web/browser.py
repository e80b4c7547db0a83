"""The browsers the home page is played in, behind one small interface, and a
static server for the page on 127.0.0.1.

Chromium is driven through Debian's chromium-driver with python3-selenium,
and WebKit, Safari's engine, through Debian's webkit2gtk-driver.
Debian ships no driver for Firefox, so it is driven through its own remote
protocol, Marionette: JSON messages over a local TCP socket. Each browser
runs headless with a new, empty profile, and its background requests to the
network are turned off, as this machine has none.
"""

import contextlib
import functools
import glob
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading

from player import SOURCE, poll, tool

ENTER = "\ue007"  # the WebDriver key code of Enter
AUDITS = os.path.join(SOURCE, "tests", "web", "audits")  # the audits' lock file and node_modules


def installed(package):
    """The file of `package` in tests/web/audits/node_modules, checked to be
    the version the lock file pins; a missing or other one stops the run."""
    with open(os.path.join(AUDITS, "package-lock.json"), encoding="utf-8") as f:
        locked = json.load(f)["packages"][f"node_modules/{package}"]["version"]
    try:
        with open(os.path.join(AUDITS, "node_modules", package, "package.json"),
                  encoding="utf-8") as f:
            version = json.load(f)["version"]
    except FileNotFoundError:
        version = None
    if version != locked:
        raise SystemExit(f"{package} {locked} is not installed in {AUDITS} (found {version}): "
                         "run .ci/install (or .ci/install --web), see HACKING.md")
    return os.path.join(AUDITS, "node_modules", package)


@contextlib.contextmanager
def serve(folder, port=0, cached=True, served=None):
    """Serves `folder` over HTTP on 127.0.0.1, as any static host would, on
    `port` (a free one by default); yields its address. With `cached` false,
    browsers are told to keep nothing in their HTTP cache, so that only what
    the page keeps itself is there when the server is gone. Given a list
    `served`, each request adds to it its path, the answer's status and the
    body sent (b"" for an answer without one), and every file is served as
    the strictest static host serves it, to be checked again at each use
    (no-cache): so what the browser would take from its HTTP cache without
    asking, while its copy is young, is asked for again every time, not by
    chance of the file's age."""
    if served is not None:
        handler = functools.partial(Counted, served, directory=folder)
    else:
        handler = functools.partial(Quiet if cached else Uncached, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            yield f"http://127.0.0.1:{server.server_address[1]}/"
        finally:
            server.shutdown()


def read(path):
    """The text of a file, or "" while there is none."""
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return ""


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class Counted(Quiet):
    def __init__(self, served, *args, **kwargs):
        self.served = served
        super().__init__(*args, **kwargs)

    def send_response(self, code, message=None):
        self.record = [self.path, int(code), b""]
        self.served.append(self.record)  # list.append is atomic: threads may share the list
        super().send_response(code, message)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def copyfile(self, source, outputfile):
        self.record[2] = source.read()
        outputfile.write(self.record[2])


class Uncached(Quiet):
    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Selenium:
    """What a browser driven through Selenium does the same in every engine."""

    def open(self, url):
        self.driver.get(url)

    def script(self, body, *args):
        """Runs `body` as a function in the page with `args`; returns what it returns."""
        return self.driver.execute_script(body, *args)

    def type(self, selector, text):
        """Types `text` into the element `selector` names, key by key."""
        from selenium.webdriver.common.by import By
        self.driver.find_element(By.CSS_SELECTOR, selector).send_keys(text)

    def keys(self, text):
        """Presses the keys of `text` on whatever has the focus."""
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(text).perform()


class Chromium(Selenium):
    """Debian's chromium through chromium-driver."""

    name = "chromium"

    def __init__(self):
        from selenium import webdriver  # only here: a Firefox-only run needs no Selenium
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp()
        options = webdriver.ChromeOptions()
        options.binary_location = tool("chromium")
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-quic", f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        self.driver = webdriver.Chrome(service=Service(tool("chromedriver")), options=options)

    def phone(self, width, height):
        """From now on the page is shown as on a phone's screen of that size."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})

    def tap(self, selector):
        """Taps the middle of the element `selector` names, as a finger does on
        a touch screen: touch events, and then what a browser makes of a tap."""
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 1})
        x, y = self.script("const box = document.querySelector(arguments[0])"
                           ".getBoundingClientRect();"
                           "return [box.x + box.width / 2, box.y + box.height / 2];", selector)
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def installability_errors(self):
        """Why Chromium would not install the page as an app: none, when it would."""
        return self.driver.execute_cdp_cmd("Page.getInstallabilityErrors",
                                           {})["installabilityErrors"]

    def accessible(self):
        """The page's accessibility tree as a screen reader is given it: the
        nodes not ignored, each as (role, name, {property: value})."""
        nodes = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        return [(node.get("role", {}).get("value"), node.get("name", {}).get("value", ""),
                 {p["name"]: p["value"].get("value") for p in node.get("properties", [])})
                for node in nodes if not node.get("ignored")]

    def desktop(self, width, height):
        """From now on the page is shown as in a desktop's window of that size."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def scheme(self, name):
        """From now on the page is shown as on a system that prefers `name`,
        light or dark."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": name}]})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


class Firefox:
    """Debian's firefox-esr through Marionette."""

    name = "firefox"
    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # how WebDriver names an element
    PREFERENCES = {
        "marionette.port": 0,  # a free port, written to MarionetteActivePort in the profile
        "app.update.disabledForTesting": True,
        "browser.shell.checkDefaultBrowser": False,
        "browser.startup.homepage_override.mstone": "ignore",
        "datareporting.policy.dataSubmissionEnabled": False,
        "toolkit.telemetry.reportingpolicy.firstRun": False,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "browser.safebrowsing.update.enabled": False,
        "extensions.update.enabled": False,
        "remote.prefs.recommended": True,
    }

    def __init__(self):
        self.profile = tempfile.mkdtemp()
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in self.PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.proc = subprocess.Popen(
            [tool("firefox-esr"), "--headless", "--marionette", "--no-remote", "--profile",
             self.profile, "about:blank"],
            env=dict(os.environ, HOME=self.profile, MOZ_CRASHREPORTER_DISABLE="1"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "MarionetteActivePort")
        port = poll(lambda: read(port_file), 60, lambda: "Firefox to open its Marionette port")
        self.sock = socket.create_connection(("127.0.0.1", int(port)), timeout=60)
        self.buffer = b""
        self.last_id = 0
        self.receive()  # the greeting
        self.command("WebDriver:NewSession", {"strictFileInteractability": True})

    def receive(self):
        """One message: its length in digits, a colon, then that many bytes of JSON."""
        while b":" not in self.buffer:
            self.buffer += self.recv()
        length, self.buffer = self.buffer.split(b":", 1)
        while len(self.buffer) < int(length):
            self.buffer += self.recv()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def recv(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise AssertionError("Firefox closed its Marionette connection")
        return chunk

    def command(self, name, parameters):
        self.last_id += 1
        data = json.dumps([0, self.last_id, name, parameters]).encode()
        self.sock.sendall(str(len(data)).encode() + b":" + data)
        kind, answer_id, error, result = self.receive()
        assert (kind, answer_id) == (1, self.last_id), f"unexpected answer to {name}"
        if error:
            raise AssertionError(f"{name}: {error.get('error')}: {error.get('message')}")
        return result

    def open(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def script(self, body, *args):
        return self.command("WebDriver:ExecuteScript", {"script": body, "args": list(args)})["value"]

    def type(self, selector, text):
        found = self.command("WebDriver:FindElement", {"using": "css selector", "value": selector})
        self.command("WebDriver:ElementSendKeys", {"id": found["value"][self.ELEMENT], "text": text})

    def keys(self, text):
        presses = [{"type": kind, "value": key} for key in text for kind in ("keyDown", "keyUp")]
        self.command("WebDriver:PerformActions",
                     {"actions": [{"type": "key", "id": "keyboard", "actions": presses}]})
        self.command("WebDriver:ReleaseActions", {})

    def close(self):
        with contextlib.suppress(AssertionError, OSError):
            self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        self.sock.close()
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class WebKit(Selenium):
    """Debian's WebKitGTK, the engine of Safari and of every browser on an
    iPhone, through its WebDriver (webkit2gtk-driver), in its MiniBrowser.
    WebKitGTK draws only on a display, so it gets an Xvfb of its own; the
    driver passes the browser only the arguments given, and without
    --automation the new session never starts."""

    name = "webkit"

    def __init__(self):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options
        found = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
        if not found:
            raise SystemExit("WebKitGTK's MiniBrowser is not installed (libwebkit2gtk-4.1-0)")
        ready_r, ready_w = os.pipe()
        # Its output goes nowhere: a server left running would hold the
        # test's, and CTest would wait for it.
        self.server = subprocess.Popen([tool("Xvfb"), "-displayfd", str(ready_w), "-screen", "0",
                                        "1280x1024x24", "-nolisten", "tcp"], pass_fds=[ready_w],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ready_w)
        with os.fdopen(ready_r) as ready:
            os.environ["DISPLAY"] = ":" + ready.readline().strip()
        self.profile = tempfile.mkdtemp()
        os.environ["HOME"] = self.profile  # what the browser keeps, it keeps there
        options = Options()
        options.binary_location = found[0]
        options.add_argument("--automation")
        try:
            try:  # Selenium 4.10 and later, Debian 13's, take the driver as a service
                from selenium.webdriver.webkitgtk.service import Service
                self.driver = webdriver.WebKitGTK(
                    options=options, service=Service(executable_path=tool("WebKitWebDriver")))
            except TypeError:  # Debian 12's Selenium 4.8 takes its path
                self.driver = webdriver.WebKitGTK(executable_path=tool("WebKitWebDriver"),
                                                  options=options, service_log_path=os.devnull)
        except BaseException:
            self.close()
            raise

    def close(self):
        if hasattr(self, "driver"):
            with contextlib.suppress(Exception):
                self.driver.quit()
        self.server.terminate()
        self.server.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


BROWSERS = (Chromium, Firefox, WebKit)
