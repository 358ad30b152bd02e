"""What every desktop test shares: named checks that print PASS/FAIL, and waiting for a condition."""
import sys
import time


class Checks:
    def __init__(self):
        self.failures = 0

    def check(self, name, ok, detail=""):
        print(("PASS " if ok else "FAIL ") + name + ("" if ok or detail == "" else f": {detail}"), flush=True)
        self.failures += 0 if ok else 1
        return ok

    def fail(self, name, detail):
        return self.check(name, False, detail)

    def exit(self):
        sys.exit(1 if self.failures else 0)


def wait_until(condition, timeout=5.0, interval=0.05):
    """The condition's first truthy value within the timeout, else its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def stays(condition, duration=1.0, interval=0.05):
    """Whether the condition holds at every look during the whole duration."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return bool(condition())
