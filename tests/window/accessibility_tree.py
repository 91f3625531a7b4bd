#!/usr/bin/python3
# Prints the accessibility tree of the running applications as a screen
# reader sees it on the AT-SPI bus: one line per object, indented by depth,
#   role | name | description | states
# with the states that matter to the window's controls, and with --extents
# where the object lies on the screen (x,y,width,height) as a fifth column.
import sys

import pyatspi

STATES = [
    ("selected", pyatspi.STATE_SELECTED),
    ("checked", pyatspi.STATE_CHECKED),
    ("busy", pyatspi.STATE_BUSY),
    ("focused", pyatspi.STATE_FOCUSED),
    ("focusable", pyatspi.STATE_FOCUSABLE),
]


def walk(node, depth, out, extents):
    try:
        states = node.getState()
        line = "%s%s | %s | %s | %s" % (
            "  " * depth,
            node.getRoleName(),
            node.name,
            node.description,
            ",".join(name for name, state in STATES if states.contains(state)),
        )
        if extents:
            try:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                line += " | %d,%d,%d,%d" % (box.x, box.y, box.width, box.height)
            except NotImplementedError:  # the application has no place
                line += " | "
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # an object that went while being read
        return
    out.append(line)
    for child in children:
        if child is not None:
            walk(child, depth + 1, out, extents)


def main():
    args = [a for a in sys.argv[1:] if a != "--extents"]
    extents = "--extents" in sys.argv[1:]
    wanted = args[0] if args else None
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (wanted is None or app.name == wanted):
            walk(app, 0, out, extents)
    print("\n".join(out))


main()
