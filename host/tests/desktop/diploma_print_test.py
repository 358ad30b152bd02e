#!/usr/bin/env python3
"""The teacher's diploma and lesson analysis on the real host, at 1280x800 and 900x600: both sheets fit
the window, and the diploma prints alone on one A4 page turned on its side (printed to a PDF file and
read back with pdfinfo and pdftotext).

The room needs a private address: the test gives its own network namespace one on a veth pair. The
lesson is the one the teacher's screen restores from storage, with one pupil's finished contest."""
import base64
import os
import signal
import subprocess
import sys
import time

import x_desktop as x
from harness import Checks, wait_until
from webdriver_client import HostSession

PDF = os.path.join(os.environ.get("XDG_CACHE_HOME", "/tmp"), "diplom.pdf")
SCREENSHOTS = os.environ.get("LUMOR_SCREENSHOT_DIR")

# Clicks the enabled button of that text, in the open dialog when there is one.
CLICK = """
const scope = document.querySelector('[role=dialog]') || document;
const button = [...scope.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]);
if (!button || button.disabled) return false;
button.click();
return true;
"""
FILL = """
const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(arguments[0]));
const input = label && label.querySelector('input');
if (!input) return false;
input.value = arguments[1];
input.dispatchEvent(new Event('input', { bubbles: true }));
return true;
"""
SEED = """
const [key, value, done] = arguments;
const request = indexedDB.open('lumor');
request.onerror = () => done(String(request.error));
request.onsuccess = () => {
  const db = request.result;
  const tx = db.transaction('meta', 'readwrite');
  tx.objectStore('meta').put(value, key);
  tx.oncomplete = () => { db.close(); done(true); };
  tx.onerror = () => done(String(tx.error));
};
"""
# The dialog's sheet and the given elements, each as a box, with the window's size.
BOXES = """
const rect = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
const sheet = document.querySelector('[role=dialog] > div');
return { window: [0, 0, innerWidth, innerHeight], sheet: sheet && rect(sheet),
         inner: [...document.querySelectorAll(arguments[0])].map(rect) };
"""


def lesson(now_ms):
    items = [{"taskId": t, "taskVersion": 1, "firstTry": f, "solved": s, "attempts": 1 if f else 2, "durationMs": 900}
             for t, f, s in [("7+5", True, True), ("9+8", True, True), ("6+7", False, True), ("8+9", False, False)]]
    result = {"t": "finished", "exerciseKey": "scitanie-do-20", "tasks": 4, "first": 2, "retry": 1, "wrong": 1,
              "percent": 63, "grade": 2, "durationMs": 60000, "items": items}
    pupil = {"id": "s1", "name": "Anna", "nickname": {"adjective": 1, "animal": 2}, "status": "done",
             "exerciseKey": "scitanie-do-20", "done": 4, "total": 4, "first": 2, "lastSeen": now_ms,
             "result": result, "help": False}
    classmates = [{**pupil, "id": f"s{n}", "name": f"Žiak {n}", "nickname": {"adjective": n % 20, "animal": n % 20},
                   "status": "offline", "done": 0, "first": 0, "result": None} for n in range(2, 31)]
    assignment = {"t": "assign", "exerciseKey": "scitanie-do-20", "count": 4, "seed": 42, "minutes": None,
                  "contest": True}
    return {"savedAt": now_ms, "className": "2.A",
            "cls": {"students": [pupil, *classmates], "assignment": assignment, "paused": False, "endsAt": None}}


def give_namespace_a_private_address():
    for command in (["ip", "link", "add", "lumor0", "type", "veth", "peer", "name", "lumor1"],
                    ["ip", "addr", "add", "10.77.0.1/24", "dev", "lumor0"],
                    ["ip", "link", "set", "lumor0", "up"], ["ip", "link", "set", "lumor1", "up"],
                    ["ip", "route", "add", "default", "via", "10.77.0.2", "dev", "lumor0"]):
        subprocess.run(command, check=True)


def screenshot(page, name, size):
    if not SCREENSHOTS:
        return
    os.makedirs(SCREENSHOTS, exist_ok=True)
    png = base64.b64decode(page._call("GET", f"/session/{page.sid}/screenshot"))
    with open(os.path.join(SCREENSHOTS, f"{name}-{size[0]}x{size[1]}.png"), "wb") as out:
        out.write(png)


def inside(inner, outer):
    """Boxes as [left, top, right, bottom], with half a pixel of rounding either way."""
    left, top, right, bottom = inner
    return left >= outer[0] - 0.5 and top >= outer[1] - 0.5 and right <= outer[2] + 0.5 and bottom <= outer[3] + 0.5


def check_sheet(checks, page, name, selector):
    boxes = page.execute(BOXES, selector)
    checks.check(f"{name}-sheet-inside-window", boxes["sheet"] and inside(boxes["sheet"], boxes["window"]), boxes)
    checks.check(f"{name}-inside-sheet", boxes["inner"] and all(inside(b, boxes["sheet"]) for b in boxes["inner"]), boxes)


def run_on_pdf(*command):
    """The command's output, once it reads the file as a whole PDF."""
    result = subprocess.run(command, capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else None


def main(host):
    checks = Checks()
    give_namespace_a_private_address()
    os.environ["LUMOR_TEST_PRINT_TO"] = PDF
    with HostSession(host) as page:
        pid = page.host_pid()
        window = x.host_window(checks, pid)
        if window is None:
            return checks
        wait_until(lambda: page.execute("return document.documentElement.dataset.booted === 'true'"), timeout=20)
        seeded = page.execute_async(SEED, "classroom:last", lesson(int(time.time() * 1000)))
        if not checks.check("lesson-stored", seeded is True, seeded):
            return checks

        page.execute(CLICK, "Pre rodičov")
        wait_until(lambda: page.execute(FILL, "Nový PIN", "2580"))
        page.execute(FILL, "Zopakujte PIN", "2580")
        page.execute(CLICK, "Pokračovať")
        wait_until(lambda: page.execute(CLICK, "Učebňa v sieti"), timeout=10)
        if not checks.check("diploma-offered", wait_until(lambda: page.execute(CLICK, "🏅 Diplom pre triedu"), 15),
                            page.execute("return document.body.innerText")):
            return checks

        for size in ((1280, 800), (900, 600)):
            page.execute(CLICK, "Zavrieť")  # the diploma of the size before
            subprocess.run(["xdotool", "windowsize", str(window), str(size[0]), str(size[1])], check=True)
            shown = wait_until(lambda: page.execute("return [innerWidth, innerHeight]") == list(size), timeout=5)
            checks.check(f"window-{size[0]}x{size[1]}", shown, page.execute("return [innerWidth, innerHeight]"))
            if checks.check(f"analysis-opens-{size[0]}", wait_until(lambda: page.execute(CLICK, "Analýza hodiny"))):
                time.sleep(0.3)
                check_sheet(checks, page, f"analysis-{size[0]}", "[role=dialog] table, [role=dialog] button")
                screenshot(page, "analysis", size)
                page.execute(CLICK, "Zavrieť")
            if checks.check(f"diploma-opens-{size[0]}", wait_until(lambda: page.execute(CLICK, "🏅 Diplom pre triedu"))):
                time.sleep(0.3)
                check_sheet(checks, page, f"diploma-{size[0]}", "[role=dialog] article, [role=dialog] button")
                screenshot(page, "diploma", size)

        # The diploma is open: the test build prints the page as its "Vytlačiť" would.
        os.kill(pid, signal.SIGUSR2)
        info = wait_until(lambda: run_on_pdf("pdfinfo", PDF), timeout=20)
        if checks.check("diploma-printed-to-file", info is not None):
            fields = {name: value.strip() for name, _, value in (line.partition(":") for line in info.splitlines())}
            checks.check("one-page", fields.get("Pages") == "1", info)
            # A4 is 595.28 x 841.89 points; pdfinfo may round them.
            size = fields.get("Page size", "").split()
            landscape = len(size) > 2 and abs(float(size[0]) - 841.89) < 1 and abs(float(size[2]) - 595.28) < 1
            checks.check("a4-landscape", landscape, info)
            text = run_on_pdf("pdftotext", "-layout", PDF, "-") or ""
            checks.check("diploma-on-paper", "Diplom" in text and "pre triedu 2.A" in text, text)
            checks.check("nothing-else-on-paper", not any(word in text for word in ("Učebňa", "Vytlačiť", "Trieda")),
                         text)
    return checks


if __name__ == "__main__":
    main(sys.argv[1]).exit()
