#!/usr/bin/python3
"""What a screen reader hears of the menus' check items and of the about box, read over AT-SPI.

Prints one line per check; exits 1 when any check fails. Run with the program already started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus, its autostart entry present at start.
"""
import os
import re
import sys
import time

import pyatspi

from atspi_checks import check, failures, find_app, walk

ENTRY = os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart", "app.glimmerline.Glimmerline.desktop")


def node_named(nodes, name):
    for n in nodes:
        if n.name == name:
            return n
    return None


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def wait_until(condition):
    for _ in range(50):
        if condition():
            return True
        time.sleep(0.1)
    return False


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return node.name


app, panel = find_app()
if app is None:
    print("FAIL the program is not in the accessibility tree")
    sys.exit(1)
time.sleep(1.0)
nodes = walk(panel, [])

# Start at Login: a check item that says whether it is on, off too, from the start and after each change.
login = node_named(nodes, "Start at Login")
check(login is not None, "File > Start at Login")
if login is not None:
    # A screen reader says "not checked" only of a check box or a check menu item (Qt 6.4 has no role
    # that reaches AT-SPI as the latter).
    check(login.getRoleName() in ("check menu item", "check box"), f"a check item (got {login.getRoleName()})")
    # A screen reader takes an item with no place in its menu for a stale object and says nothing.
    check(login.getIndexInParent() >= 0, f"a place in its menu (got {login.getIndexInParent()})")
    check(login.parent is not None and login.parent.getRoleName() in ("menu", "popup menu"), "in the File menu")
    check(checked(login), "checked at start, as the entry is there")
    login.queryAction().doAction(0)
    check(wait_until(lambda: not os.path.exists(ENTRY)), "choosing it removes the entry")
    check(wait_until(lambda: not checked(login)), "and it reads unchecked")
    login.queryAction().doAction(0)
    check(wait_until(lambda: os.path.exists(ENTRY)), "choosing it again writes the entry")
    check(wait_until(lambda: checked(login)), "and it reads checked")

# Time On Screen: one of a set of choices each, the one in use said to be on.
choices = [node_named(nodes, name) for name in ("Shortest", "Shorter", "Normal")]
check(all(choices), f"Time On Screen's three choices (got {[c is not None for c in choices]})")
if all(choices):
    roles = {c.getRoleName() for c in choices}
    check(roles <= {"radio menu item", "radio button"}, f"each a choice (got {roles})")
    check(all(c.getIndexInParent() >= 0 for c in choices), "each in its place in the menu")
    check(sum(checked(c) for c in choices) == 1, "exactly one is on")

# About: a dialog, so that its texts are read as it opens; the version and the credits are text.
node_named(nodes, "About...").queryAction().doAction(0)
about = None
for _ in range(100):
    about = next((w for w in app if w is not None and w.name == "About..."), None)
    if about is not None:
        break
    time.sleep(0.1)
check(about is not None, "the about box opens")
if about is not None:
    check(about.getRoleName() == "dialog", f"the about box is a dialog (got {about.getRoleName()})")
    labels = [n for n in walk(about, []) if n.getRoleName() == "label"
              and n.getState().contains(pyatspi.STATE_SHOWING)]
    texts = [text_of(n) for n in labels]
    check("Glimmerline" in texts, f"the program's name is text (got {texts})")
    check("Version:" in texts, "the version's caption is text")
    check(any(re.search(r"\d+\.\d+", t) for t in texts), f"the version is text (got {texts})")
    # A screen reader reads out a dialog's labels of three words or more; the version's name is one.
    names = [n.name for n in labels]
    check(any(re.match(r"^Glimmerline version \d+\.\d+", t) for t in names),
          f"the version is read with its name (got {names})")
    check(any("Developed by" in t for t in texts), f"the credits are text (got {texts})")
    # Read out as the dialog's own texts: labels that label no control.
    labelling = [t for n, t in zip(labels, texts)
                 if any(r.getRelationType() == pyatspi.RELATION_LABEL_FOR for r in n.getRelationSet())]
    check(labelling == [], f"no text is taken as a control's label (got {labelling})")

sys.exit(1 if failures else 0)
