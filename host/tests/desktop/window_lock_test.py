#!/usr/bin/env python3
"""The page's window commands and the focus lock on the real host, seen from the window manager:
full screen, keep-above, refused close requests, and the focus pulled back with "focus-left"."""
import subprocess
import sys

import x_desktop as x
from harness import Checks, stays, wait_until
from webdriver_client import HostSession

LISTEN_FOCUS_LEFT = """
const done = arguments[arguments.length - 1];
window.focusLeftEvents = [];
window.__LUMOR_HOST__.listen('focus-left', (event) => window.focusLeftEvents.push(event))
  .then(() => done(true), (error) => done(String(error)));
"""
FOCUS_LEFT_EVENTS = "return window.focusLeftEvents"


def main(host, send_close_request):
    checks = Checks()
    other = None
    with HostSession(host) as page:
        pid = page.host_pid()
        window = x.host_window(checks, pid)
        if window is None:
            return checks
        state = lambda: x.wm_state(window)

        checks.check("starts-windowed", page.invoke("fullscreen_get") == {"value": False}, state())
        checks.check("fullscreen_set-on-answers-null", page.invoke("fullscreen_set", {"on": True}) == {"value": None})
        checks.check("window-goes-fullscreen", wait_until(lambda: "FULLSCREEN" in state()), state())
        checks.check("fullscreen_get-sees-it", page.invoke("fullscreen_get") == {"value": True})

        checks.check("page-listens-for-focus-left", page.execute_async(LISTEN_FOCUS_LEFT) is True)
        checks.check("focus_lock-on-answers-null", page.invoke("focus_lock", {"on": True}) == {"value": None})
        checks.check("locked-window-fullscreen-and-above",
                     wait_until(lambda: {"FULLSCREEN", "ABOVE"} <= state()), state())
        checks.check("locked-window-grants-no-close-or-minimise",
                     wait_until(lambda: not ({"CLOSE", "MINIMIZE"} & x.granted_functions(window))),
                     x.granted_functions(window))

        page.invoke("fullscreen_set", {"on": False})
        checks.check("locked-window-stays-fullscreen",
                     stays(lambda: "FULLSCREEN" in state(), 0.5) and page.invoke("fullscreen_get") == {"value": True})

        # Once through the window manager (Openbox still passes a close on to a full-screen window)
        # and once straight to the client.
        subprocess.run(["wmctrl", "-i", "-c", hex(window)])
        subprocess.run([send_close_request, hex(window)], check=True)
        checks.check("locked-window-refuses-close", stays(lambda: x.is_managed(window), 1.0))
        checks.check("page-lives-after-close-request", page.invoke("fullscreen_get") == {"value": True})

        before = x.client_windows()
        other = subprocess.Popen(["xmessage", "-name", "lumor-other", "another program"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other_window = wait_until(lambda: x.new_windows(before))
        checks.check("other-window-shown", bool(other_window), other_window)
        other_window = other_window[0] if other_window else None
        if other_window:
            # Openbox focuses a new window when it maps it, which already counts as focus lost.
            wait_until(lambda: x.active_window() == window)
            heard = len(page.execute(FOCUS_LEFT_EVENTS))
            x.activate(other_window)
            events = wait_until(lambda: page.execute(FOCUS_LEFT_EVENTS)[heard:])
            checks.check("page-hears-focus-left",
                         len(events) >= 1 and all(e["event"] == "focus-left" and e["payload"] is None for e in events),
                         events)
            checks.check("focus-comes-back", wait_until(lambda: x.active_window() == window), x.active_window())
            checks.check("still-fullscreen-and-above", {"FULLSCREEN", "ABOVE"} <= state(), state())

        checks.check("focus_lock-off-answers-null", page.invoke("focus_lock", {"on": False}) == {"value": None})
        checks.check("unlocked-window-leaves-fullscreen-and-above",
                     wait_until(lambda: not ({"FULLSCREEN", "ABOVE"} & state())), state())
        checks.check("unlocked-window-grants-close-and-minimise",
                     wait_until(lambda: {"CLOSE", "MINIMIZE"} <= x.granted_functions(window)),
                     x.granted_functions(window))
        if other_window:
            heard = len(page.execute(FOCUS_LEFT_EVENTS))
            x.activate(other_window)
            checks.check("unlocked-focus-goes-to-other",
                         wait_until(lambda: x.active_window() == other_window) and
                         stays(lambda: x.active_window() == other_window, 1.0), x.active_window())
            checks.check("unlocked-page-hears-nothing", len(page.execute(FOCUS_LEFT_EVENTS)) == heard)

        # The same request that was refused closes the window once the lock is off.
        subprocess.run([send_close_request, hex(window)], check=True)
        checks.check("unlocked-window-closes", wait_until(lambda: not x.is_managed(window)))
    if other and other.poll() is None:
        other.terminate()
        other.wait(10)
    return checks


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2]).exit()
