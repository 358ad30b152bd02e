#!/usr/bin/env python3
"""A second launch of the host hands over to the running one: it exits with 0 and shows no window, and
the running window comes back from the minimised state with the focus. A second launch that has no
display at all hands over just the same."""
import os
import subprocess
import sys
import time

import x_desktop as x
from harness import Checks, wait_until


def second_launch(checks, host, first, window, env, suffix):
    x.minimize(window)
    checks.check("first-window-minimised" + suffix, wait_until(lambda: "HIDDEN" in x.wm_state(window)),
                 x.wm_state(window))
    windows_before = set(x.client_windows())

    started = time.monotonic()
    second = subprocess.Popen([host, "--open", "/tmp/lumor-zaloha.json", "extra argument"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    # Watched while it runs: a window shown and closed again would not be in the later list.
    seen = set()
    while second.poll() is None and time.monotonic() - started < 5:
        seen.update(x.windows_of(second.pid))
        time.sleep(0.02)
    if second.poll() is None:
        second.kill()
        second.wait()
        checks.fail("second-exits-within-5s" + suffix, "still running")
    else:
        errors = second.stderr.read().strip()
        checks.check("second-exits-with-0" + suffix, second.returncode == 0, f"{second.returncode} {errors}")
        checks.check("second-exits-within-5s" + suffix, time.monotonic() - started < 5)
    second.stderr.close()
    checks.check("second-shows-no-window" + suffix, not seen and set(x.client_windows()) == windows_before,
                 {"own": seen, "new": set(x.client_windows()) - windows_before})

    checks.check("first-window-restored" + suffix, wait_until(lambda: "HIDDEN" not in x.wm_state(window)),
                 x.wm_state(window))
    checks.check("first-window-focused" + suffix, wait_until(lambda: x.active_window() == window),
                 x.active_window())
    checks.check("first-keeps-running" + suffix, first.poll() is None, first.returncode)


def main(host):
    checks = Checks()
    first = subprocess.Popen([host], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = wait_until(lambda: x.windows_of(first.pid), timeout=20)
        if not checks.check("first-window-shown", len(found) == 1, found):
            return checks
        window = found[0]
        wait_until(lambda: x.active_window() == window)
        checks.check("first-window-shows-the-program-icon", x.icon_sizes(window) == [(64, 64)], x.icon_sizes(window))

        second_launch(checks, host, first, window, dict(os.environ), "")
        headless = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        second_launch(checks, host, first, window, headless, "-without-display")
    finally:
        if first.poll() is None:
            first.terminate()
        first.wait(10)
    return checks


if __name__ == "__main__":
    main(sys.argv[1]).exit()
