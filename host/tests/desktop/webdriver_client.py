"""A classic WebDriver client for WebKitWebDriver driving the host, and the page's bridge through it."""
import json
import os
import signal
import socket
import subprocess
import time
import urllib.error
import urllib.request

# Runs in the page: a host command's answer, or its rejection's text, as one JSON value.
INVOKE_SCRIPT = """
const done = arguments[arguments.length - 1];
window.__LUMOR_HOST__.invoke(arguments[0], arguments[1]).then(
  (value) => done({ value: value === undefined ? null : value }),
  (error) => done({ error: String(error && error.message !== undefined ? error.message : error) }));
"""


class WebDriverError(Exception):
    pass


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


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class HostSession:
    """One WebKitWebDriver process and one session on the host binary; ends both on exit."""

    def __init__(self, binary, args=()):
        self.binary = binary
        self.args = list(args)
        self.port = _free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.driver = None
        self.sid = None

    def __enter__(self):
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self._wait_for_driver()
            session = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "browserName": "Lumor",
                "webkitgtk:browserOptions": {"binary": self.binary, "args": self.args}}}})
            self.sid = session["sessionId"]
            # A script timeout long enough for a dialog the test answers from outside.
            self._call("POST", f"/session/{self.sid}/timeouts", {"script": 30000})
        except BaseException:
            self._stop_driver()
            raise
        return self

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
        """The host process the driver started: its child running the binary."""
        if not self.driver:
            return None
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rpartition(")")[2].split()[1])
                if parent == self.driver.pid and os.path.samefile(f"/proc/{entry}/exe", self.binary):
                    return int(entry)
            except OSError:
                continue
        return None

    def execute(self, script, *args):
        return self._call("POST", f"/session/{self.sid}/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._call("POST", f"/session/{self.sid}/execute/async", {"script": script, "args": list(args)})

    def invoke(self, command, args=None):
        """The host command's answer as {"value": …} or {"error": text}."""
        return self.execute_async(INVOKE_SCRIPT, command, args or {})

    def _wait_for_driver(self):
        for _ in range(200):
            try:
                self._call("GET", "/status")
                return
            except OSError:
                time.sleep(0.05)
        raise WebDriverError("WebKitWebDriver did not answer")

    def _call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            raise WebDriverError(f"{method} {path}: {error.code} {error.read().decode(errors='replace')}") from None

    def _stop_driver(self):
        if self.driver and self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
