#!/usr/bin/python3
"""Reads and uses the control panel through AT-SPI, as a screen reader would.

Prints one line per check; exits 1 when any check fails. Run with the program already started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""
import sys
import time

import pyatspi

from atspi_checks import check, failures, find_app, walk


def by(nodes, role, name):
    for n in nodes:
        if n.getRoleName() == role and n.name == name:
            return n
    return None


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        return node.name


_, panel = find_app()
if panel is None:
    print("FAIL the control panel is not in the accessibility tree")
    sys.exit(1)
nodes = walk(panel, [])

# Every control speaks a name.
for role, name in [
    ("check box", "Auto Minimize"),
    ("check box", "Random Reverse"),
    ("check box", "Main Display"),
    ("radio button", "List Order"),
    ("radio button", "Random"),
    ("push button", "Set Text Color"),
    ("push button", "Increase relative font size"),
    ("push button", "Decrease relative font size"),
    ("slider", "Minimum time between flashes"),
    ("slider", "Maximum time between flashes"),
    ("slider", "Darkness"),
    ("text", "Relative font size"),
]:
    check(by(nodes, role, name) is not None, f"{role} '{name}'")

# Labels keep their text and say what they show.
readouts = {n.description: n for n in nodes if n.getRoleName() == "label" and n.description}
for description, text in [
    ("Minimum time between flashes in seconds", "14"),
    ("Maximum time between flashes in seconds", "20"),
    ("Darkness in per cent", "100 %"),
]:
    node = readouts.get(description)
    check(node is not None and text_of(node) == text,
          f"label '{description}' reads '{text}' (got {text_of(node) if node else None!r})")
for caption in ["Period Between Flashes", "Rel Font Size:", "Sample Text Darkness", "Darker", "Lighter"]:
    check(any(n.getRoleName() == "label" and text_of(n) == caption for n in nodes), f"label '{caption}'")
check(by(nodes, "menu bar", "") is not None or any(n.getRoleName() == "menu bar" for n in nodes), "menu bar")

# Using the controls.
reverse = by(nodes, "check box", "Random Reverse")
reverse.queryAction().doAction(0)
time.sleep(0.3)
check(reverse.getState().contains(pyatspi.STATE_CHECKED), "Random Reverse ticks")

darkness = by(nodes, "slider", "Darkness")
darkness.queryValue().currentValue = 128
time.sleep(0.3)
node = readouts.get("Darkness in per cent")
check(node is not None and text_of(node) == "50 %", f"darkness 128 reads 50 % (got {text_of(node)!r})")

up = by(nodes, "push button", "Decrease relative font size")
up.queryAction().doAction(0)
time.sleep(0.3)
field = by(nodes, "text", "Relative font size")
check(text_of(field) == "19", f"font size steps down to 19 (got {text_of(field)!r})")

sys.exit(1 if failures else 0)
