"""A classic WebDriver client for WebKitWebDriver driving the host, and the page's bridge through it."""
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import time

# Runs in the page: a host command's answer, or its rejection's text, as one JSON value.
INVOKE_SCRIPT = """
const done = arguments[arguments.length - 1];
window.__LUMOR_HOST__.invoke(arguments[0], arguments[1]).then(
  (value) => done({ value: value === undefined ? null : value }),
  (error) => done({ error: String(error && error.message !== undefined ? error.message : error) }));
"""


APP_ORIGIN = "lumor://localhost/"


# Runs in the page: the rendered text of every element the XPath finds, read in one step, so a
# node the page re-renders meanwhile is never left behind.
TEXTS_SCRIPT = """
const found = document.evaluate(arguments[0], document, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
return Array.from({ length: found.snapshotLength }, (_, i) => found.snapshotItem(i).innerText);
"""


class WebDriverError(Exception):
    pass


class StaleElementError(WebDriverError):
    """The element found before is no longer in the page."""


def _end_process(pid, grace=5.0):
    """Ends one process this test caused, by its id, if it outlived its session."""
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        if not os.path.exists(f"/proc/{pid}") or _is_zombie(pid):
            return
        time.sleep(0.05)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def _is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] == "Z"
    except OSError:
        return True


def _children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                if int(stat.read().rpartition(")")[2].split()[1]) == pid:
                    found.append(int(entry))
        except OSError:
            continue
    return found


def _descendant_running(pid, binary):
    """The first process below pid whose program is the binary (a launcher may stand between)."""
    for child in _children(pid):
        try:
            if os.path.samefile(f"/proc/{child}/exe", binary):
                return child
        except OSError:
            continue
        below = _descendant_running(child, binary)
        if below is not None:
            return below
    return None


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class HostSession:
    """One WebKitWebDriver process and one session on the host binary; ends both on exit.

    `launcher` is a command the driver runs under (a network namespace, a D-Bus session), `env` its
    environment, and `connect` opens the connection to the driver when it is not on this loopback.
    """

    def __init__(self, binary, args=(), launcher=(), env=None, connect=None):
        self.binary = binary
        self.args = list(args)
        self.launcher = list(launcher)
        self.env = env
        self.connect = connect or (lambda address, timeout: socket.create_connection(address, timeout))
        self.port = _free_port()
        self.driver = None
        self.sid = None

    def __enter__(self):
        self.driver = subprocess.Popen(
            [*self.launcher, "WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self._wait_for_driver()
            session = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "browserName": "Lumor",
                "webkitgtk:browserOptions": {"binary": self.binary, "args": self.args}}}})
            self.sid = session["sessionId"]
            # A script timeout long enough for a dialog the test answers from outside.
            self._call("POST", f"/session/{self.sid}/timeouts", {"script": 30000})
            self._wait_for_app_page()
            return self
        except BaseException:
            host = self.host_pid()
            self._stop_driver()
            if host is not None:
                _end_process(host)
            raise

    def __exit__(self, *exc):
        host = self.host_pid()
        if self.sid is not None:
            try:
                self._call("DELETE", f"/session/{self.sid}", timeout=10)
            except (OSError, WebDriverError):
                pass  # the host may already be gone, and the session with it
        self._stop_driver()
        if host is not None:
            _end_process(host)
        return False

    def host_pid(self):
        """The host process the driver started."""
        return _descendant_running(self.driver.pid, self.binary) if self.driver else None

    def execute(self, script, *args):
        return self._call("POST", f"/session/{self.sid}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._call("POST", f"/session/{self.sid}/execute/async", {"script": script, "args": list(args)})

    def invoke(self, command, args=None):
        """The host command's answer as {"value": …} or {"error": text}."""
        return self.execute_async(INVOKE_SCRIPT, command, args or {})

    def find_all(self, xpath):
        return [next(iter(e.values())) for e in
                self._call("POST", f"/session/{self.sid}/elements", {"using": "xpath", "value": xpath})]

    def find(self, xpath):
        """The first element the XPath finds, or None."""
        found = self.find_all(xpath)
        return found[0] if found else None

    def text(self, element):
        return self._call("GET", f"/session/{self.sid}/element/{element}/text")

    def texts(self, xpath):
        """The rendered text of every element the XPath finds."""
        return self.execute(TEXTS_SCRIPT, xpath)

    def click(self, element):
        self._call("POST", f"/session/{self.sid}/element/{element}/click", {})

    def type(self, element, text):
        """Replaces the field's text, key by key."""
        self._call("POST", f"/session/{self.sid}/element/{element}/clear", {})
        self._call("POST", f"/session/{self.sid}/element/{element}/value", {"text": text})

    def _wait_for_driver(self):
        for _ in range(200):
            try:
                self._call("GET", "/status")
                return
            except OSError:
                time.sleep(0.05)
        raise WebDriverError("WebKitWebDriver did not answer")

    def _wait_for_app_page(self):
        """The page loads once the view is held to the connection filter, which may be after the
        session starts."""
        for _ in range(400):
            if self._call("GET", f"/session/{self.sid}/url").startswith(APP_ORIGIN):
                return
            time.sleep(0.05)
        raise WebDriverError("the host's view never loaded the app's page")

    def _call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        connection.sock = self.connect(("127.0.0.1", self.port), timeout)
        try:
            connection.request(method, path, body=data, headers={"Content-Type": "application/json"})
            response = connection.getresponse()
            answer = response.read()
        finally:
            connection.close()
        if response.status >= 400:
            stale = b'"stale element reference"' in answer
            raise (StaleElementError if stale else WebDriverError)(f"{method} {path}: {response.status} {answer.decode(errors='replace')}")
        return json.loads(answer)["value"]

    def _stop_driver(self):
        if self.driver and self.driver.poll() is None:
            # Under a launcher, the driver itself is ended so that the launcher can clean up after it.
            driver = _descendant_running(self.driver.pid, shutil.which("WebKitWebDriver")) if self.launcher else None
            if driver is not None:
                os.kill(driver, signal.SIGTERM)
            else:
                self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
