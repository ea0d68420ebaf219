"""What the AT-SPI scripts share: their checks, finding the program, walking its tree."""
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
