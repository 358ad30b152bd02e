#!/usr/bin/env python3
"""A live lesson between three real hosts, driven through their pages as people click: a teacher in
one network namespace, two pupils in another, the two joined by a veth pair. Each host has its own
folders and D-Bus session; all three share the display."""
import contextlib
import datetime
import os
import re
import sys
import tempfile
import threading
import time

import x_desktop as x
from harness import Checks, stays, wait_until
from netns_pair import NamespacePair, NamespacesUnavailable
from webdriver_client import HostSession, StaleElementError

PIN = "2468"
CLASS_NAME = "3.B"
EXERCISE = "Sčítanie do 20"
TASKS = 3
# A teacher's event shows on the other side within this many seconds.
SHOWS_WITHIN = 2.0
# The pupils' clients try again after 1, 2, 4 and 8 s.
RECONNECT_WITHIN = 20.0
# The teacher's screen saves the lesson after a second without changes.
SAVED_AFTER = 1.5

VISIBLE_TEXT = "return document.body.innerText"
LISTEN_CLASSROOM = """
const done = arguments[arguments.length - 1];
window.heardTexts = [];
window.__LUMOR_HOST__.listen('classroom', (event) => {
  if (event.payload.kind === 'message') window.heardTexts.push(event.payload.data);
}).then(() => done(true), (error) => done(String(error)));
"""
HEARD_FINISHED = "return window.heardTexts.filter((text) => JSON.parse(text).t === 'finished').length"
CSV_HEADER = ["Meno", "Cvičenie", "Stupeň", "Úloh", "Na prvý pokus", "Na druhý pokus", "Nevyšlo",
              "Úspešnosť %", "Známka", "Čas (s)", "Mimo Lumora (×)"]


class Abort(Exception):
    """A step failed that later steps need."""


def literal(text):
    if "'" not in text:
        return f"'{text}'"
    return "concat(" + ", \"'\", ".join(f"'{part}'" for part in text.split("'")) + ")"


class Person:
    """One computer of the lesson: its host under WebDriver, in its own folders, session bus and namespace."""

    def __init__(self, binary, root, name, net, ns):
        self.name = name
        self.folder = os.path.join(root, name)
        env = dict(os.environ, HOME=self.folder)
        for key, sub in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[key] = os.path.join(self.folder, sub)
            os.makedirs(env[key], mode=0o700)
        self.page = HostSession(binary, launcher=[*net.launcher(ns), "dbus-run-session", "--"], env=env,
                                connect=lambda address, timeout: net.connect(ns, address, timeout))
        self.window = None

    def __enter__(self):
        self.page.__enter__()
        pid = self.page.host_pid()
        found = wait_until(lambda: x.windows_of(pid), timeout=20)
        if len(found) != 1:
            self.page.__exit__(None, None, None)
            raise Abort(f"{self.name}: no single host window: {found}")
        self.window = found[0]
        return self

    def __exit__(self, *exc):
        return self.page.__exit__(*exc)

    def text(self):
        return self.page.execute(VISIBLE_TEXT)

    def shows(self, text, timeout=5.0):
        return wait_until(lambda: text in self.text(), timeout)

    def button(self, text, exact=True, within=""):
        match = f"normalize-space(.)={literal(text)}" if exact else f"contains(normalize-space(.), {literal(text)})"
        return self.page.find(f"{within}//button[{match}]")

    def press(self, text, exact=True, within="", timeout=5.0):
        # A button the page re-renders between finding and clicking is found again.
        for _ in range(3):
            found = wait_until(lambda: self.button(text, exact, within), timeout)
            if not found:
                raise Abort(f"{self.name}: no button {text!r} in: {self.text()!r}")
            try:
                self.page.click(found)
                return
            except StaleElementError:
                continue
        raise Abort(f"{self.name}: the button {text!r} kept being replaced")

    def field(self, label, timeout=5.0):
        """The input named by its label or its accessible name."""
        lit = literal(label)
        found = wait_until(lambda: self.page.find(
            f"//input[@aria-label={lit}] | //label[contains(normalize-space(.), {lit})]//input"), timeout)
        if not found:
            raise Abort(f"{self.name}: no field {label!r} in: {self.text()!r}")
        return found

    def fill(self, label, text):
        self.page.type(self.field(label), text)

    def press_confirming(self, text):
        """Presses a button whose page asks a yes/no question, and answers yes in the host's dialog.
        Whether the question showed."""
        pid = self.page.host_pid()
        before = x.client_windows()
        pressing = threading.Thread(target=self.press, args=(text,))
        pressing.start()
        question = wait_until(lambda: [w for w in x.new_windows(before) if x.window_pid(w) == pid], timeout=10)
        if question:
            x.activate(question[0])
            wait_until(lambda: x.active_window() == question[0])
            # The dialog opens with the focus on its first button, the refusal.
            x.press("Right")
            x.press("Return")
            wait_until(lambda: not x.is_managed(question[0]))
        pressing.join(30)
        return bool(question)


# The teacher's side.

def card(teacher, name):
    found = teacher.page.texts(f"//li[span[contains(normalize-space(.), {literal(name)})]]")
    return found[0] if found else ""


def card_shows(teacher, name, *texts, timeout=SHOWS_WITHIN):
    return wait_until(lambda: all(t in card(teacher, name) for t in texts), timeout)


def open_classroom(teacher):
    teacher.press("Učebňa v sieti")
    return wait_until(lambda: re.search(r"\b([0-9A-Z]{4}-[0-9A-Z]{4})\b", teacher.text()), timeout=10)


def choose(teacher, label, option):
    found = teacher.page.find(f"//label[contains(normalize-space(.), {literal(label)})]"
                              f"//option[normalize-space(.)={literal(option)}]")
    if not found:
        raise Abort(f"no {option!r} under {label!r}")
    teacher.page.click(found)


def ranking_nicknames(teacher, places):
    """Each pupil's nickname text when the contest block ranks every pupil at the given place
    ("1. 🦊 text (Name)"), else None."""
    text = teacher.text()
    found = {}
    for name, place in places.items():
        line = re.search(rf"^{place}\. \S+ (.+) \({re.escape(name)}\)$", text, re.MULTILINE)
        if not line:
            return None
        found[name] = line.group(1)
    return found


def save_results(teacher, folder):
    """Presses the export and saves into the folder under the name the page proposes."""
    pid = teacher.page.host_pid()
    before = x.client_windows()
    teacher.press("Výsledky (CSV)")
    dialog = wait_until(lambda: [w for w in x.new_windows(before)
                                 if x.window_pid(w) == pid and x.window_name(w) == "Uložiť súbor"], timeout=10)
    if not dialog:
        return None
    x.activate(dialog[0])
    wait_until(lambda: x.active_window() == dialog[0])
    # The name field holds the proposed name: the folder goes in front of it.
    x.press("Home")
    x.type_text(folder + "/")
    x.press("Return")
    wait_until(lambda: not x.is_managed(dialog[0]), timeout=10)
    saved = wait_until(lambda: [f for f in os.listdir(folder) if f.endswith(".csv")], timeout=10)
    return os.path.join(folder, saved[0]) if saved else None


# The pupils' side.

def prompt(pupil):
    found = pupil.page.texts("//h2[contains(., '= ?')]")
    return found[0] if found else ""


def answer(pupil, wrong_first=False):
    """Reads the sum and types its result, once wrongly first when asked; goes on to the next task."""
    task = wait_until(lambda: re.match(r"(\d+) \+ (\d+) = \?", prompt(pupil)))
    if not task:
        raise Abort(f"{pupil.name}: no sum to answer in: {pupil.text()!r}")
    right = int(task.group(1)) + int(task.group(2))
    if wrong_first:
        pupil.fill("Odpoveď", str(right + 1))
        pupil.press("Skontrolovať")
        if not pupil.shows("Skús ešte raz."):
            raise Abort(f"{pupil.name}: a wrong answer was not offered another try: {pupil.text()!r}")
    pupil.fill("Odpoveď", str(right))
    pupil.press("Skontrolovať")
    wait_until(lambda: pupil.button("Ďalej") or "Hotovo!" in pupil.text())
    if pupil.button("Ďalej"):
        pupil.press("Ďalej")


def join_form(pupil):
    pupil.press("🏫 Trieda")
    if not pupil.shows("Pripojiť sa k triede"):
        raise Abort(f"{pupil.name}: no join form: {pupil.text()!r}")


def give_name(pupil):
    if not pupil.shows("Tvoje meno pre učiteľa"):
        raise Abort(f"{pupil.name}: the name form did not show: {pupil.text()!r}")
    pupil.fill("Tvoje meno pre učiteľa", pupil.name)
    pupil.press("Pokračovať")


def lesson(checks, teacher, anna, boris, results_folder):
    pupils = (anna, boris)
    # The teacher's window has the focus, whichever window the desktop focused last: a pupil's
    # page that held it would count as away at the first click elsewhere.
    x.click_in(teacher.window)
    wait_until(lambda: x.active_window() == teacher.window)

    # The teacher opens the classroom behind the adult PIN.
    teacher.press("Pre rodičov")
    teacher.fill("Nový PIN", PIN)
    teacher.fill("Zopakujte PIN", PIN)
    teacher.press("Pokračovať")
    code = open_classroom(teacher)
    if not checks.check("teacher-sees-room-code", bool(code), teacher.text()):
        raise Abort("no room")
    code = code.group(1)
    checks.check("teacher-sees-room-address", f"adresa {NamespacePair.A_IP}" in teacher.text(), teacher.text())
    teacher.fill("Trieda", CLASS_NAME)

    # Anna finds the room over the link; Boris types its code as a child might.
    join_form(anna)
    anna.press("Nájsť učebňu v sieti", exact=False)
    found = wait_until(lambda: anna.button("Pripojiť sa:", exact=False), timeout=15)
    checks.check("pupil-finds-room-by-announcement", found and CLASS_NAME in anna.page.text(found), anna.text())
    if not found:
        raise Abort("room not found")
    anna.page.click(found)
    give_name(anna)

    join_form(boris)
    boris.fill("Kód triedy alebo z kartičky", code.lower().replace("-", " "))
    boris.press("Pripojiť")
    give_name(boris)

    for pupil in pupils:
        checks.check(f"{pupil.name}-is-in-class", pupil.shows(f"Si v triede {CLASS_NAME}!", 10), pupil.text())
        checks.check(f"teacher-sees-{pupil.name}-waiting", card_shows(teacher, pupil.name, "čaká", timeout=5),
                     card(teacher, pupil.name))

    # An exercise for everyone: the same tasks on both sides.
    choose(teacher, "Cvičenie", EXERCISE)
    teacher.fill("Úloh", str(TASKS))
    teacher.press("Zadať všetkým")
    first = [wait_until(lambda p=p: prompt(p)) for p in pupils]
    checks.check("pupils-get-same-tasks", first[0] != "" and first[0] == first[1]
                 and all(p.shows(f"Úloha 1 z {TASKS}") for p in pupils), first)

    answer(anna)
    checks.check("answer-shows-on-card", card_shows(teacher, "Anna", f"1/{TASKS}", "pracuje"), card(teacher, "Anna"))
    boris.press("Potrebujem pomoc", exact=False)
    checks.check("help-shows-on-card", card_shows(teacher, "Boris", "potrebuje pomoc"), card(teacher, "Boris"))

    # Away: WebDriver's clicks give no keyboard focus, so Anna first clicks into her window.
    x.click_in(anna.window)
    wait_until(lambda: x.active_window() == anna.window)
    x.click_in(teacher.window)
    checks.check("away-shows-on-card", card_shows(teacher, "Anna", "práve mimo Lumora"), card(teacher, "Anna"))
    x.click_in(anna.window)
    checks.check("return-shows-on-card", card_shows(teacher, "Anna", "mimo 1× · pár sekúnd"), card(teacher, "Anna"))

    teacher.press("Pozastaviť")
    checks.check("pause-shows-on-pupils", all(p.shows("Pozastavené – počkaj chvíľu.", SHOWS_WITHIN) for p in pupils))
    teacher.press("▶ Pokračovať")
    checks.check("resume-shows-on-pupils",
                 all(wait_until(lambda p=p: "Pozastavené" not in p.text(), SHOWS_WITHIN) for p in pupils))

    # The room goes down; Anna finishes meanwhile, and her result waits in her client. No teacher
    # closes the screen within a second of the last change, which would not be saved.
    checks.check("teacher-listens-to-room", teacher.page.execute_async(LISTEN_CLASSROOM) is True)
    time.sleep(SAVED_AFTER)
    teacher.press("Zavrieť")
    checks.check("closing-returns-to-adult-panel", teacher.shows("Pre rodičov"), teacher.text())
    # Anna's client has seen the room close before she goes on.
    time.sleep(1.0)
    for _ in range(TASKS - 1):
        answer(anna)
    checks.check("pupil-finishes-while-room-down", anna.shows("Hotovo!"), anna.text())

    reopened = open_classroom(teacher)
    checks.check("reopened-room-has-same-code", reopened and reopened.group(1) == code, teacher.text())
    checks.check("lesson-is-restored", teacher.shows("Obnovená hodina z "), teacher.text())
    checks.check("pupils-reconnect-by-themselves",
                 card_shows(teacher, "Anna", "hotovo", f"{TASKS}/{TASKS} · 100 %", "mimo 1×", timeout=RECONNECT_WITHIN)
                 and card_shows(teacher, "Boris", "pracuje", f"0/{TASKS}", timeout=RECONNECT_WITHIN),
                 [card(teacher, "Anna"), card(teacher, "Boris")])
    checks.check("result-sent-while-down-arrives-once",
                 stays(lambda: teacher.page.execute(HEARD_FINISHED) == 1, 2.0), teacher.page.execute(HEARD_FINISHED))

    # The results as the teacher saves them: exported before the contest, so no result is lost to it.
    saved = save_results(teacher, results_folder)
    if checks.check("results-saved-through-dialog", saved is not None, os.listdir(results_folder)):
        today = [f"vysledky-{CLASS_NAME}-{d:%Y-%m-%d}.csv" for d in
                 (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(minutes=m) for m in (0, 1))]
        checks.check("results-file-name", os.path.basename(saved) in today, saved)
        check_results(checks, saved)

    # A contest: Anna answers all at the first try, Boris needs a second try once. The reopened
    # screen's form starts afresh.
    choose(teacher, "Cvičenie", EXERCISE)
    teacher.fill("Úloh", str(TASKS))
    teacher.page.click(teacher.field("Súťaž"))
    teacher.press("Spustiť súťaž")
    checks.check("pupils-see-contest",
                 all(p.shows("Súťaž! Snaž sa mať čo najviac správne na prvý pokus.", SHOWS_WITHIN) for p in pupils))
    for i in range(TASKS):
        answer(anna)
        answer(boris, wrong_first=(i == 0))
    ranked = wait_until(lambda: ranking_nicknames(teacher, {"Anna": 1, "Boris": 2}), timeout=5)
    checks.check("teacher-ranks-contest", bool(ranked), teacher.text())
    teacher.press("Ukázať víťazov", exact=False)
    podium = "//*[@role='dialog'][@aria-label='Víťazi súťaže']"
    if ranked:
        for person in (teacher, *pupils):
            rows = wait_until(lambda p=person: p.page.texts(podium + "//p[strong]"),
                              SHOWS_WITHIN)
            checks.check(f"podium-on-{person.name}",
                         len(rows) == 2 and rows[0].startswith("🥇") and rows[0].endswith(ranked["Anna"])
                         and rows[1].startswith("🥈") and rows[1].endswith(ranked["Boris"]), rows)
    teacher.press("Zavrieť", within=podium)

    asked = teacher.press_confirming("Ukončiť hodinu")
    checks.check("end-asks-teacher-first", asked)
    for pupil in pupils:
        checks.check(f"lesson-ends-for-{pupil.name}", pupil.shows("Hodina sa skončila. Ďakujem!", SHOWS_WITHIN),
                     pupil.text())
    checks.check("teacher-keeps-results-after-end", card_shows(teacher, "Anna", f"{TASKS}/{TASKS} · 100 %")
                 and card_shows(teacher, "Boris", f"{TASKS}/{TASKS}"), [card(teacher, "Anna"), card(teacher, "Boris")])


def check_results(checks, path):
    with open(path, "rb") as file:
        data = file.read()
    checks.check("csv-starts-with-bom", data.startswith("\ufeff".encode()), data[:8])
    text = data.decode("utf-8").removeprefix("\ufeff")
    checks.check("csv-rows-end-with-crlf", text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), repr(text))
    rows = [line.split(";") for line in text.split("\r\n")[:-1]]
    checks.check("csv-header", rows[:1] == [CSV_HEADER], rows[:1])
    by_name = {row[0]: row for row in rows[1:]}
    anna, boris = by_name.get("Anna"), by_name.get("Boris")
    checks.check("csv-one-row-per-pupil-by-name", [row[0] for row in rows[1:]] == ["Anna", "Boris"], rows)
    checks.check("csv-finished-pupil", anna is not None and anna[1] == EXERCISE
                 and anna[3:8] == [str(TASKS), str(TASKS), "0", "0", "100"] and anna[10] == "1", anna)
    checks.check("csv-unfinished-pupil", boris is not None and boris[3:10] == [""] * 7 and boris[10] == "0", boris)


def main(binary):
    checks = Checks()
    with contextlib.ExitStack() as stack:
        root = stack.enter_context(tempfile.TemporaryDirectory(prefix="lumor-lesson-"))
        try:
            net = stack.enter_context(NamespacePair("lesson"))
        except NamespacesUnavailable:
            print("cannot create network namespaces here; skipped", file=sys.stderr)
            sys.exit(77)
        try:
            teacher = stack.enter_context(Person(binary, root, "teacher", net, net.a))
            anna = stack.enter_context(Person(binary, root, "Anna", net, net.b))
            boris = stack.enter_context(Person(binary, root, "Boris", net, net.b))
            results = os.path.join(root, "results")
            os.makedirs(results)
            lesson(checks, teacher, anna, boris, results)
        except Abort as stop:
            checks.fail("lesson-goes-on", str(stop))
    return checks


if __name__ == "__main__":
    main(sys.argv[1]).exit()
