#!/usr/bin/python3
"""What a screen reader meets in the program's windows, read over AT-SPI; ends with File > Quit.

Prints one line per check; exits 1 when any check fails. Run with the program already started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""
import sys
import time

import pyatspi

from atspi_checks import check, failures, find_app, walk


def windows(app):
    return [(w.getRoleName(), w.name) for w in app if w is not None]


def wait_for_window(app, name):
    for _ in range(100):
        for w in app:
            if w is not None and w.name == name:
                return w
        time.sleep(0.1)
    return None


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def menu_item(nodes, name):
    for n in nodes:
        if n.getRoleName() in ("menu item", "check menu item") and n.name == name:
            return n
    return None


app, _ = find_app()
if app is None:
    print("FAIL the program is not in the accessibility tree")
    sys.exit(1)
time.sleep(1.0)  # the start-up's deferred clean-up

# At start only the control panel, a frame; no stale maintenance window, no overlay.
check(windows(app) == [("frame", "Glimmerline")], f"one window, the control panel as a frame (got {windows(app)})")
panel = wait_for_window(app, "Glimmerline")
nodes = walk(panel, [])
names = [n.name for n in nodes]
for helper in ["Messages to flash", "Focus holder", "Number of Messages:"]:
    check(helper not in names, f"no helper '{helper}'")
labels = []
for n in nodes:
    if n.getRoleName() == "label":
        try:
            labels.append(n.queryText().getText(0, -1))
        except NotImplementedError:
            labels.append(n.name)
check("Number of Messages:" not in labels, "no hidden count label")

# Every showing control lies within the panel, and the focus is on one of them.
panel_box = extents(panel)
offside = [(n.getRoleName(), n.name) for n in nodes[1:]
           if n.getState().contains(pyatspi.STATE_SHOWING) and n.getRoleName() not in ("menu", "menu item",
                                                                                       "check menu item", "separator")
           and not inside(extents(n), panel_box)]
check(offside == [], f"nothing showing outside the panel (got {offside})")
focused = [n for n in nodes if n.getState().contains(pyatspi.STATE_FOCUSED)]
check(len(focused) == 1 and focused[0].getState().contains(pyatspi.STATE_SHOWING)
      and inside(extents(focused[0]), panel_box),
      f"the first focus is on a visible control (got {[(n.getRoleName(), n.name) for n in focused]})")

# Show Messages: one maintenance window, a frame, every control named.
menu_item(nodes, "Show Messages").queryAction().doAction(0)
maintenance = wait_for_window(app, "Message Maintenance")
check(maintenance is not None and maintenance.getRoleName() == "frame", "the maintenance window is a frame")
check([n for r, n in windows(app)].count("Message Maintenance") == 1, "one maintenance window")
if maintenance is not None:
    mnodes = walk(maintenance, [])
    tables = [n for n in mnodes if n.getRoleName() == "table"]
    check(len(tables) == 1 and tables[0].name == "Messages", f"the table is named (got {[t.name for t in tables]})")
    check(any(n.getRoleName() == "text" and n.name == "New Row" for n in mnodes), "the New Row field is named")
    unnamed = [n.getRoleName() for n in mnodes if n.getRoleName() in ("push button", "text", "table", "check box")
               and not n.name]
    check(unnamed == [], f"no unnamed control (got {unnamed})")
    if tables:
        table = tables[0].queryTable()
        check(table.nColumns == 2, f"two columns, no state codes (got {table.nColumns})")
        rows = min(table.nRows, 20)
        codes = [table.getAccessibleAt(r, c).name for r in range(rows) for c in range(table.nColumns)
                 if table.getAccessibleAt(r, c).name in ("0", "1", "2")]
        check(codes == [], f"no state code is read out (got {codes})")
        # Message rows (a category's text starts with "*") have a check box in their first cell.
        ticks = []
        for r in range(rows):
            box = table.getAccessibleAt(r, 0)
            text = table.getAccessibleAt(r, 1).name
            if not text.startswith("*"):
                ticks.append((box.name, text, box.getState().contains(pyatspi.STATE_CHECKED)))
        check(ticks and all(name == text and checked for name, text, checked in ticks),
              f"each check box is named after the message it ticks (got {ticks[:3]})")

# File > Quit: the same shutdown as the close box; the program ends.
quit_item = menu_item(nodes, "Quit")
check(quit_item is not None, "File > Quit")
if quit_item is not None:
    try:
        quit_item.queryAction().doAction(0)
    except Exception:
        pass  # the program may leave the bus before it answers

sys.exit(1 if failures else 0)
