#!/usr/bin/python3
"""What a screen reader meets in the program's windows, read over AT-SPI; ends with File > Quit.

Prints one line per check; exits 1 when any check fails. Run with the program already started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus.
"""
import re
import subprocess
import sys
import time

import pyatspi

from atspi_checks import Events, check, failures, find_app, press, walk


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
        # Only cells: no header cells of the headers the list does not show.
        roles = {tables[0][i].getRoleName() for i in range(tables[0].childCount)}
        check(roles == {"table cell"} and tables[0].childCount == table.nRows * table.nColumns,
              f"the table's children are its cells only (got {roles}, {tables[0].childCount})")
        headers = [table.getColumnHeader(c) for c in range(table.nColumns)]
        check(all(h is None for h in headers), f"no column headers (got {[h.name for h in headers if h]})")
        # One name per row, on its text; a message row's box (a category's text starts with "*")
        # is toggled like a check box and says whether it is ticked.
        boxes = []
        for r in range(rows):
            box = table.getAccessibleAt(r, 0)
            text = table.getAccessibleAt(r, 1).name
            actions = box.queryAction() if "Action" in pyatspi.listInterfaces(box) else None
            names = [actions.getName(i) for i in range(actions.nActions)] if actions else []
            boxes.append((r, box.name, text, names, box.getState().contains(pyatspi.STATE_CHECKED)))
        check(all(name == "" and text for _, name, text, _, _ in boxes), f"one name per row (got {boxes[:2]})")
        messages = [b for b in boxes if not b[2].startswith("*")]
        categories = [b for b in boxes if b[2].startswith("*")]
        check(messages and all(names == ["toggle"] and checked for _, _, _, names, checked in messages),
              f"each message's box toggles and is ticked (got {messages[:2]})")
        check(categories and all(names == [] and not checked for _, _, _, names, checked in categories),
              f"a category has no box (got {categories[:2]})")
        # Ticking is told as a check box's change, on the box.
        if messages:
            row = messages[0][0]
            box = table.getAccessibleAt(row, 0)
            events = Events("object:state-changed:checked")
            box.queryAction().doAction(0)
            heard = events.wait(1.0)
            check(not box.getState().contains(pyatspi.STATE_CHECKED) and heard == [
                ("object:state-changed:checked", "", "table cell", 0)], f"unticking is told (got {heard})")
            box.queryAction().doAction(0)
            heard = events.wait(1.0)
            check(box.getState().contains(pyatspi.STATE_CHECKED) and heard == [
                ("object:state-changed:checked", "", "table cell", 1)], f"ticking is told (got {heard})")
            # Moving in the list from the keyboard: the focus follows the current cell.
            focus = Events("object:state-changed:focused")
            table.addRowSelection(row)
            tables[0].queryComponent().grabFocus()
            focus.wait(0.5)
            press("Down")
            heard = [e for e in focus.wait(1.0) if e[3] == 1]
            below = table.getAccessibleAt(row + 1, 1).name
            check(heard and heard[-1][1:3] == (below, "table cell"), f"Down moves the focus to '{below}' (got {heard})")

# Check Now from the control panel (with the maintenance window in front it does nothing): the Self
# Test window is a dialog, so that its version is read out as it opens; a screen reader reads a
# dialog's labels of three words or more, and the version's name is one. There is no window manager
# to bring the panel to the front: it is given the focus, as the window manager would on a click.
for window_id in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Glimmerline$"],
                                capture_output=True, text=True).stdout.split():
    subprocess.run(["xdotool", "windowfocus", "--sync", window_id])
time.sleep(0.3)
menu_item(nodes, "Check Now").queryAction().doAction(0)
self_test = wait_for_window(app, "Self Test")
check(self_test is not None and self_test.getRoleName() == "dialog",
      f"the Self Test window is a dialog (got {windows(app)})")
if self_test is not None:
    names = [n.name for n in walk(self_test, []) if n.getRoleName() == "label"]
    check(any(re.match(r"^Glimmerline version \d+\.\d+", t) for t in names),
          f"the version is read with its name (got {names})")

# File > Quit: the same shutdown as the close box; the program ends.
quit_item = menu_item(nodes, "Quit")
check(quit_item is not None, "File > Quit")
if quit_item is not None:
    try:
        quit_item.queryAction().doAction(0)
    except Exception:
        pass  # the program may leave the bus before it answers

sys.exit(1 if failures else 0)
