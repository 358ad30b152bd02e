#!/usr/bin/env python3
"""WebKitWebDriver drives the probe host: a classic session by browserName, the app's page, its bridge."""
import json
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request


APP_PAGE = "lumor://localhost/index.html"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(base, method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(base + path, data=data, method=method, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as response:
        return json.load(response)["value"]


def drive(check, base, probe, scenario):
    """One session on the probe started in `scenario`, its page and bridge, and a refused move away."""
    session = call(base, "POST", "/session", {"capabilities": {"alwaysMatch": {
        "browserName": "Lumor",
        "webkitgtk:browserOptions": {"binary": probe, "args": [scenario]}}}})
    sid = session["sessionId"]
    check(f"{scenario}: session-by-browser-name", session["capabilities"]["browserName"] == "Lumor",
          session["capabilities"])
    # The page loads once the view is held to the connection filter, which may be after the session starts.
    url = None
    for _ in range(200):
        url = call(base, "GET", f"/session/{sid}/url")
        if url == APP_PAGE:
            break
        time.sleep(0.05)
    check(f"{scenario}: drives-the-app-page", url == APP_PAGE, url)
    bridge = call(base, "POST", f"/session/{sid}/execute/sync",
                  {"script": "return typeof window.__LUMOR_HOST__.invoke", "args": []})
    check(f"{scenario}: bridge-in-driven-view", bridge == "function", bridge)
    # Moved elsewhere by the driver, the view stays on the app's page.
    call(base, "POST", f"/session/{sid}/timeouts", {"pageLoad": 5000})
    try:
        call(base, "POST", f"/session/{sid}/url", {"url": "data:text/html,<p>away</p>"})
    except urllib.error.HTTPError:
        pass  # a refused navigation may be reported as a failed one
    url = call(base, "GET", f"/session/{sid}/url")
    check(f"{scenario}: stays-on-the-app-page", url == APP_PAGE, url)
    try:
        call(base, "DELETE", f"/session/{sid}")
    except OSError:
        pass  # ending the session ends the host; the driver may answer that it is gone


def main(probe):
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = f"http://127.0.0.1:{port}"
    failures = 0

    def check(name, ok, detail=""):
        nonlocal failures
        print(("PASS " if ok else "FAIL ") + name + (": " + str(detail) if detail else ""), flush=True)
        failures += 0 if ok else 1

    try:
        for _ in range(100):
            try:
                call(base, "GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        # The wide policy's filter compiles for a while on this first start, long enough for the
        # driver to connect before the host has its window.
        for scenario in ("driven", "driven-wide-policy"):
            try:
                drive(check, base, probe, scenario)
            except Exception as error:  # any driver failure is a failed check, with its reason
                detail = error.read().decode(errors="replace") if isinstance(error, urllib.error.HTTPError) else ""
                check(f"{scenario}: webdriver", False, repr(error) + " " + detail)
    finally:
        driver.terminate()
        driver.wait(10)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
