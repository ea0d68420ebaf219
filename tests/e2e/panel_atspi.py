#!/usr/bin/python3
"""Reads and uses the control panel through AT-SPI, as a screen reader would.

Prints one line per check; exits 1 when any check fails. Run with the program already started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""
import sys
import time

import pyatspi

from atspi_checks import Events, check, failures, find_app, press, walk


def by(nodes, role, name):
    for n in nodes:
        if n.getRoleName() == role and n.name == name:
            return n
    return None


def text_of(node):
    if node is None:
        return None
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
    ("spin button", "Relative font size"),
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

def value(node):
    try:
        return node.queryValue().currentValue
    except (AttributeError, NotImplementedError):
        return None


def focused(node):
    return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)


# Sliders are heard as their readouts show them: seconds and per cent.
for name, shown in [("Minimum time between flashes", 14), ("Maximum time between flashes", 20), ("Darkness", 100)]:
    node = by(nodes, "slider", name)
    check(value(node) == shown, f"slider '{name}' is heard as {shown} (got {value(node)})")

# The font size field is a spin button with its number as its value.
# (found as a text field too, so that the checks below still run on a field that is not one)
field = by(nodes, "spin button", "Relative font size") or by(nodes, "text", "Relative font size")
check(value(field) == 20 and text_of(field) == "20", f"font size 20 (got {value(field)}, {text_of(field)!r})")

# The text colour is said on its button and its swatch.
color = by(nodes, "push button", "Set Text Color")
check(color is not None and color.description == "Text color: red 0, green 0, blue 0",
      f"the colour is said on its button (got {color.description if color else None!r})")

# What shows only in red is read out as it appears.
dot = [n for n in nodes if n.name == "Minimum above maximum"]
paused = [n for n in nodes if n.name == "Paused"]
check(len(dot) == 1 and dot[0].getRoleName() == "notification",
      f"the red dot is a notification (got {[n.getRoleName() for n in dot]})")
check(len(paused) == 1 and paused[0].getRoleName() == "notification",
      f"Paused is a notification (got {[n.getRoleName() for n in paused]})")
events = Events("object:state-changed:showing")
by(nodes, "slider", "Minimum time between flashes").queryValue().currentValue = 25
heard = [e for e in events.wait(1.0) if e[1] == "Minimum above maximum"]
check(heard and heard[-1][3] == 1, f"the red dot is announced as it shows (got {heard})")
by(nodes, "slider", "Minimum time between flashes").queryValue().currentValue = 14
heard = [e for e in events.wait(1.0) if e[1] == "Minimum above maximum"]
check(heard and heard[-1][3] == 0, f"and as it goes (got {heard})")

# The keyboard, as a screen reader user types: Tab into the order group lands on the chosen order.
by(nodes, "check box", "Random Reverse").queryComponent().grabFocus()
time.sleep(0.3)
press("Tab")
check(focused(by(nodes, "radio button", "Random")), "Tab lands on the chosen order, Random")
# The font size field keeps the focus while "15" is typed, and Up and Down step it.
field.queryComponent().grabFocus()
time.sleep(0.3)
values = Events("object:property-change:accessible-value")
press("End", "BackSpace", "BackSpace", "1", "5")
check(focused(field) and text_of(field) == "15" and value(field) == 15,
      f"15 typed into the font size field, which keeps the focus (got {text_of(field)!r})")
press("Up", "Up")
check(text_of(field) == "17", f"Up steps it (got {text_of(field)!r})")
heard = [e for e in values.wait(0.5) if e[1] == "Relative font size"]
check(len(heard) >= 3, f"each change is told as a new value (got {len(heard)})")
press("Down")
check(text_of(field) == "16", f"Down steps it (got {text_of(field)!r})")
press("End", "BackSpace", "BackSpace", "Tab")
check(text_of(field) == "0" and not focused(field), f"emptied and left, it holds 0 (got {text_of(field)!r})")
if value(field) is not None:
    field.queryValue().currentValue = 20
check(text_of(field) == "20", f"a screen reader sets it (got {text_of(field)!r})")

# Using the controls.
reverse = by(nodes, "check box", "Random Reverse")
reverse.queryAction().doAction(0)
time.sleep(0.3)
check(reverse.getState().contains(pyatspi.STATE_CHECKED), "Random Reverse ticks")

darkness = by(nodes, "slider", "Darkness")
darkness.queryValue().currentValue = 50
time.sleep(0.3)
node = readouts.get("Darkness in per cent")
check(node is not None and text_of(node) == "50 %", f"darkness set to 50 per cent reads 50 % (got {text_of(node)!r})")
check(value(darkness) == 50, f"and is heard as 50 (got {value(darkness)})")

up = by(nodes, "push button", "Decrease relative font size")
up.queryAction().doAction(0)
time.sleep(0.3)
check(text_of(field) == "19", f"font size steps down to 19 (got {text_of(field)!r})")

sys.exit(1 if failures else 0)
