#!/usr/bin/env python3
"""The file commands on the real host: a refused file kind opens no dialog, and a real open dialog
that the user cancels answers null, for one call and for two at once."""
import subprocess
import sys

import x_desktop as x
from harness import Checks, stays, wait_until
from webdriver_client import HostSession

REFUSED_KINDS = ["zip", "PDF", ".pdf", "html"]
OPEN_TITLE = "Obnoviť zo zálohy Lumora"

# Starts calls without waiting, so the test can answer their dialogs from outside the page.
START_OPEN_CALLS = """
window.openOutcomes = [];
for (let i = 0; i < arguments[0]; i++) {
  window.__LUMOR_HOST__.invoke('backup_open_file').then(
    (value) => window.openOutcomes.push({ value }),
    (error) => window.openOutcomes.push({ error: String(error && error.message) }));
}
"""
OPEN_OUTCOMES = "return window.openOutcomes"


def open_dialogs(pid, before):
    return [w for w in x.new_windows(before) if x.window_pid(w) == pid and x.window_name(w) == OPEN_TITLE]


def main(host):
    checks = Checks()
    with HostSession(host) as page:
        pid = page.host_pid()
        if x.host_window(checks, pid) is None:
            return checks
        before = x.client_windows()

        for ext in REFUSED_KINDS:
            answer = page.invoke("file_save_binary", {"name": "a." + ext, "bytes": [1], "ext": ext,
                                                      "label": "Archív ZIP"})
            checks.check(f"file_save_binary-refuses-{ext}", answer == {"error": "Nepovolený druh súboru."}, answer)
        checks.check("refused-kind-opens-no-dialog", stays(lambda: not x.new_windows(before), 1.0),
                     [x.window_name(w) for w in x.new_windows(before)])

        page.execute(START_OPEN_CALLS, 1)
        dialogs = wait_until(lambda: open_dialogs(pid, before), timeout=10)
        if checks.check("backup_open_file-shows-open-dialog", len(dialogs) == 1,
                        [x.window_name(w) for w in x.new_windows(before)]):
            checks.check("page-waits-while-dialog-open", page.execute(OPEN_OUTCOMES) == [])
            x.activate(dialogs[0])
            wait_until(lambda: x.active_window() == dialogs[0])
            x.press("Escape")
            checks.check("escape-closes-dialog", wait_until(lambda: not x.is_managed(dialogs[0])))
            outcomes = wait_until(lambda: page.execute(OPEN_OUTCOMES))
            checks.check("cancelled-open-answers-null", outcomes == [{"value": None}], outcomes)

        # Two calls in quick succession: two dialogs, each closed through the window manager. Both are
        # modal, so GTK takes a close only for the one shown last: the newer (higher) id goes first.
        page.execute(START_OPEN_CALLS, 2)
        dialogs = wait_until(lambda: len(open_dialogs(pid, before)) == 2 and open_dialogs(pid, before), timeout=10)
        if checks.check("two-calls-show-two-dialogs", bool(dialogs),
                        [x.window_name(w) for w in x.new_windows(before)]):
            for dialog in sorted(dialogs, reverse=True):
                subprocess.run(["wmctrl", "-i", "-c", hex(dialog)])
                checks.check("window-manager-closes-dialog", wait_until(lambda: not x.is_managed(dialog)))
            outcomes = wait_until(lambda: len(page.execute(OPEN_OUTCOMES)) == 2 and page.execute(OPEN_OUTCOMES))
            checks.check("each-call-answers-null", outcomes == [{"value": None}] * 2, page.execute(OPEN_OUTCOMES))
    return checks


if __name__ == "__main__":
    main(sys.argv[1]).exit()
