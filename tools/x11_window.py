#!/usr/bin/python3
"""Finds a top-level window on the X display by its title, and closes it as
a window manager does when the user clicks its close button: a
WM_DELETE_WINDOW message, which the program receives as a close event.

  x11_window.py wait TITLE SECONDS   prints the window's id once it is shown
  x11_window.py close ID             asks the window to close
"""

import sys
import time

from Xlib import X, display, error, protocol


def title_of(d, window):
    for name in ("_NET_WM_NAME", "WM_NAME"):
        atom = d.intern_atom(name)
        try:
            prop = window.get_full_property(atom, X.AnyPropertyType)
        except error.XError:
            return None
        if prop is not None and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return None


def viewable(window):
    try:
        return window.get_attributes().map_state == X.IsViewable
    except error.XError:
        return False


def find(d, title):
    for window in d.screen().root.query_tree().children:
        if title_of(d, window) == title and viewable(window):
            return window
    return None


def wait(title, seconds):
    d = display.Display()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        window = find(d, title)
        if window is not None:
            print(hex(window.id))
            return 0
        time.sleep(0.2)
    print(f"x11_window.py: no window «{title}» within {seconds} s", file=sys.stderr)
    return 1


def close(window_id):
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.sync()
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "wait":
        return wait(argv[2], float(argv[3]))
    if len(argv) == 3 and argv[1] == "close":
        return close(int(argv[2], 0))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
