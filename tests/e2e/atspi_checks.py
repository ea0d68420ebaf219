"""What the AT-SPI scripts share: their checks, finding the program, walking its tree, its events and
the keyboard."""
import subprocess
import time

import pyatspi

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def find_app(window_name="Glimmerline"):
    """The application that has a top-level window of this name, and that window."""
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(100):
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == window_name:
                    return app, window
        time.sleep(0.1)
    return None, None


def walk(node, out):
    out.append(node)
    for child in node:
        if child is not None:
            walk(child, out)
    return out


class Events:
    """Records the AT-SPI events of the given kinds (e.g. "object:state-changed:checked") that the
    program sends, as a screen reader hears them."""

    def __init__(self, *kinds):
        self.seen = []
        self._kinds = kinds
        for kind in kinds:
            pyatspi.Registry.registerEventListener(self._heard, kind)

    def _heard(self, event):
        try:
            self.seen.append((event.type, event.source.name, event.source.getRoleName(), event.detail1))
        except Exception:  # the source may be gone already
            self.seen.append((event.type, None, None, event.detail1))

    def wait(self, seconds=1.0):
        """Lets the events of the last `seconds` arrive; returns and forgets them."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)
        seen, self.seen = self.seen, []
        return seen


def press(*keys):
    """Types keys (X keysym names such as "Tab", "1", "BackSpace") into the focused window."""
    for key in keys:
        subprocess.run(["xdotool", "key", key], check=True)
        time.sleep(0.15)
