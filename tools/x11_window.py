#!/usr/bin/python3
"""Waits for a top-level X window whose title starts with a text, then closes
it as its close box does (WM_DELETE_WINDOW) or just reports its id.

    x11_window.py wait TITLE [SECONDS]    print the window's id once it is shown
    x11_window.py close TITLE [SECONDS]   ask the window to close
"""
import sys
import time

from Xlib import X, display, error
from Xlib.protocol import event


def title(d, w):
    try:
        name = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        if name is not None:
            return name.value.decode("utf-8", "replace")
        return w.get_wm_name() or ""
    except error.XError:
        return ""


def find(d, prefix):
    stack = [d.screen().root]
    while stack:
        w = stack.pop()
        try:
            children = w.query_tree().children
        except error.XError:
            continue
        for c in children:
            try:
                shown = c.get_attributes().map_state == X.IsViewable
            except error.XError:
                continue
            if shown and title(d, c).startswith(prefix):
                return c
            stack.append(c)
    return None


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("wait", "close"):
        sys.exit(__doc__)
    command, prefix = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + float(sys.argv[3] if len(sys.argv) > 3 else 60)
    d = display.Display()
    while (w := find(d, prefix)) is None:
        if time.monotonic() > deadline:
            sys.exit(f"no window titled {prefix!r} was shown")
        time.sleep(0.1)
    if command == "close":
        protocols = d.intern_atom("WM_PROTOCOLS")
        message = event.ClientMessage(window=w, client_type=protocols,
                                      data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        w.send_event(message)
        d.flush()
    print(hex(w.id))


main()
