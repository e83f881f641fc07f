"""Debian's headless Chromium driven over the DevTools protocol on a pipe (standard library only).

The browser gets its own profile folder under a temporary folder, runs without its sandbox only
when run as root (where the sandbox cannot start), and is ended by its process id. Messages are
JSON texts ended by a NUL byte: the browser reads them on its descriptor 3 and writes on 4.

As a program it takes pictures of a page, or times its loading (seconds to its load event,
median of RUNS):
    browser.py screenshot PAGE.html OUT.png [--dark] [--width N] [--height N]
    browser.py load PAGE.html [RUNS]
"""

import base64
import json
import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CANDIDATES = [
    "/usr/lib/chromium/chromium-headless-shell",
    "/usr/bin/chromium-headless-shell",
    "/usr/lib/chromium/chromium",
    "/usr/bin/chromium",
]


def find_browser():
    named = os.environ.get("CHROMIUM")
    if named:
        return named
    for path in CANDIDATES:
        if os.access(path, os.X_OK):
            return path
    return None


class BrowserError(Exception):
    pass


class Browser:
    """One browser process with one page (a target attached in flat mode)."""

    def __init__(self, timeout=20.0):
        program = find_browser()
        if not program:
            raise BrowserError("no headless Chromium: install chromium-headless-shell")
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="corvane-browser-")
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        # Out of the way of 3 and 4, which the child must get.
        high = [os.dup2(fd, 100 + k) for k, fd in enumerate((to_browser_r, from_browser_w))]
        for fd in (to_browser_r, from_browser_w):
            os.close(fd)

        def child_descriptors():
            os.dup2(100, 3)
            os.dup2(101, 4)

        args = [
            program,
            "--headless",
            "--disable-gpu",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--hide-scrollbars",
            "--disable-background-timer-throttling",
            "--disable-renderer-backgrounding",
            "--disable-backgrounding-occluded-windows",
            "--user-data-dir=" + self.profile,
            "--remote-debugging-pipe",
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.process = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            pass_fds=(3, 4),
            preexec_fn=child_descriptors,
        )
        for fd in high:
            os.close(fd)
        self.writer = os.fdopen(to_browser_w, "wb", buffering=0)
        self.reader = os.fdopen(from_browser_r, "rb", buffering=0)
        self.messages = queue.Queue()
        self.events = []
        self.next_id = 0
        self.session = None
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call(
            "Target.attachToTarget", {"targetId": target["targetId"], "flatten": True}, session=False
        )
        self.session = attached["sessionId"]
        for domain in ("Runtime", "Network", "Log", "Page"):
            self.call(domain + ".enable")

    def _read(self):
        pending = b""
        while True:
            chunk = self.reader.read(1 << 16)
            if not chunk:
                self.messages.put(None)
                return
            pending += chunk
            while b"\0" in pending:
                text, pending = pending.split(b"\0", 1)
                self.messages.put(json.loads(text))

    def _take(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise BrowserError("the browser did not answer in time")
        try:
            message = self.messages.get(timeout=left)
        except queue.Empty:
            raise BrowserError("the browser did not answer in time") from None
        if message is None:
            raise BrowserError("the browser ended")
        if "id" not in message:
            self.events.append(message)
        return message

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        self.writer.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._take(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise BrowserError("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})

    def wait_for(self, method, since=0):
        """The first event `method` among those from index `since` on, waiting for it."""
        deadline = time.monotonic() + self.timeout
        while True:
            for event in self.events[since:]:
                if event.get("method") == method:
                    return event
            self._take(deadline)

    def open(self, path, dark=False, width=1200, height=900, script=True):
        """Loads the file at `path` with the given colour scheme and window; returns seconds."""
        self.call("Emulation.setEmulatedMedia",
                  {"features": [{"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        self.call("Emulation.setScriptExecutionDisabled", {"value": not script})
        since = len(self.events)
        started = time.monotonic()
        url = "file://" + os.path.abspath(path)
        result = self.call("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError("cannot open %s: %s" % (url, result["errorText"]))
        self.wait_for("Page.loadEventFired", since)
        self.page_events_from = since
        self.url = url
        return time.monotonic() - started

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise BrowserError("script failed: %s" % json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def settle(self):
        """Lets events of the page that are on their way arrive."""
        self.evaluate("1")

    def faults(self):
        """Console errors and warnings, uncaught exceptions and log errors (such as the
        Content-Security-Policy's) since the page was opened."""
        self.settle()
        found = []
        for event in self.events[self.page_events_from:]:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
                found.append("console %s: %s" % (params["type"], json.dumps(params.get("args"))))
            elif method == "Runtime.exceptionThrown":
                found.append("exception: %s" % json.dumps(params.get("exceptionDetails")))
            elif method == "Log.entryAdded" and params.get("entry", {}).get("level") in ("error", "warning"):
                found.append("log: %s" % params["entry"].get("text"))
        return found

    def requests(self):
        """Every URL the page asked for since it was opened, but the page itself."""
        self.settle()
        urls = []
        for event in self.events[self.page_events_from:]:
            if event.get("method") == "Network.requestWillBeSent":
                url = event["params"]["request"]["url"]
                if url != self.url:
                    urls.append(url)
        return urls

    def screenshot(self, out_path):
        data = self.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": False})
        with open(out_path, "wb") as out:
            out.write(base64.b64decode(data["data"]))

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()
        for stream in (self.writer, self.reader):
            try:
                stream.close()
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main(argv):
    if len(argv) >= 2 and argv[0] == "load":
        runs = int(argv[2]) if len(argv) > 2 else 5
        with Browser(timeout=60) as browser:
            times = sorted(browser.open(argv[1]) for _ in range(runs))
            faults = browser.faults()
        print("%.3f" % times[len(times) // 2])
        if faults:
            print("\n".join(faults), file=sys.stderr)
            return 1
        return 0
    if len(argv) < 3 or argv[0] != "screenshot":
        print(__doc__, file=sys.stderr)
        return 2
    page, out = argv[1], argv[2]
    dark = "--dark" in argv
    width = int(argv[argv.index("--width") + 1]) if "--width" in argv else 1200
    height = int(argv[argv.index("--height") + 1]) if "--height" in argv else 900
    with Browser() as browser:
        browser.open(page, dark=dark, width=width, height=height)
        # Content height at this width, so that the picture holds the page's first screens.
        full = browser.evaluate("document.documentElement.scrollHeight")
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": min(full, height), "deviceScaleFactor": 1, "mobile": False})
        browser.screenshot(out)
        faults = browser.faults()
        if faults:
            print("\n".join(faults), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
