"""The window manager's view of the X display, read and changed from outside the host (xprop, xdotool)."""
import re
import subprocess

from harness import wait_until


def _run(*command):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace", timeout=10)
    return result.stdout if result.returncode == 0 else ""


def _ids(text):
    return [int(found, 16) for found in re.findall(r"0x[0-9a-fA-F]+", text)]


def client_windows():
    """The windows the window manager manages, as listed on the root window."""
    return _ids(_run("xprop", "-root", "_NET_CLIENT_LIST").partition("#")[2])


def active_window():
    ids = _ids(_run("xprop", "-root", "_NET_ACTIVE_WINDOW").partition("#")[2])
    return ids[0] if ids and ids[0] != 0 else None


def _atoms(window, prop):
    text = _run("xprop", "-id", hex(window), prop)
    if "=" not in text:
        return set()
    return {atom.strip() for atom in text.partition("=")[2].split(",") if atom.strip()}


def wm_state(window):
    """The _NET_WM_STATE atoms, without their prefix: FULLSCREEN, ABOVE, HIDDEN, …"""
    return {atom.removeprefix("_NET_WM_STATE_") for atom in _atoms(window, "_NET_WM_STATE")}


_MOTIF_FUNCTIONS = {"RESIZE": 0x2, "MOVE": 0x4, "MINIMIZE": 0x8, "MAXIMIZE": 0x10, "CLOSE": 0x20}


def granted_functions(window):
    """The functions the client grants the window manager in its Motif hints: CLOSE, MINIMIZE, …

    Read from the hints, not from _NET_WM_ALLOWED_ACTIONS: Openbox grants close and minimise to every
    full-screen window whatever the client asks.
    """
    words = [int(word, 16) for word in re.findall(r"0x[0-9a-fA-F]+", _run("xprop", "-id", hex(window), "_MOTIF_WM_HINTS"))]
    if not words or not words[0] & 0x1:  # no functions field: everything is granted
        return set(_MOTIF_FUNCTIONS)
    functions = words[1]
    if functions & 0x1:  # "all" makes the other bits the ones taken away
        return {name for name, bit in _MOTIF_FUNCTIONS.items() if not functions & bit}
    return {name for name, bit in _MOTIF_FUNCTIONS.items() if functions & bit}


def window_pid(window):
    found = re.search(r"=\s*(\d+)", _run("xprop", "-id", hex(window), "_NET_WM_PID"))
    return int(found.group(1)) if found else None


def icon_sizes(window):
    """The (width, height) of every picture in the window's _NET_WM_ICON."""
    text = _run("xprop", "-id", hex(window), "_NET_WM_ICON")
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", text)]


def window_name(window):
    return _run("xdotool", "getwindowname", str(window)).rstrip("\n")


def windows_of(pid):
    return [w for w in client_windows() if window_pid(w) == pid]


def host_window(checks, pid):
    """The host's one window once the window manager shows it, checked as host-window-found; else None."""
    found = wait_until(lambda: windows_of(pid), timeout=20)
    return found[0] if checks.check("host-window-found", len(found) == 1, found) else None


def new_windows(before):
    return [w for w in client_windows() if w not in before]


def is_managed(window):
    return window in client_windows()


def minimize(window):
    subprocess.run(["xdotool", "windowminimize", str(window)], check=True, timeout=10)


def activate(window):
    """Gives the window the focus the way a pager or task bar does (_NET_ACTIVE_WINDOW)."""
    subprocess.run(["xdotool", "windowactivate", str(window)], timeout=10)


def press(key):
    """A key press of the real keyboard (XTEST), to the window that has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True, timeout=10)


def click_in(window, x=10, y=10):
    """A real pointer click at a point of the window (after raising it), which also gives it the keyboard."""
    activate(window)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"], check=True, timeout=10)


def type_text(text):
    """Typed on the real keyboard, to the window that has the focus."""
    subprocess.run(["xdotool", "type", "--delay", "10", text], check=True, timeout=30)
