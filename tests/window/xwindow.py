#!/usr/bin/python3
"""X11 helpers for the window tests (python3-xlib).

xwindow.py sizes SECONDS     prints "create ID W H" / "configure ID W H" for top-level windows
                             (after a first line "ready") for SECONDS seconds
xwindow.py close ID          sends WM_PROTOCOLS / WM_DELETE_WINDOW to window ID, as a window
                             manager's close button does
"""
import sys
import time

from Xlib import X, display, protocol


def sizes(seconds):
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    print("ready", flush=True)
    end = time.time() + seconds
    while time.time() < end:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.CreateNotify:
                print(f"create {e.window.id} {e.width} {e.height}", flush=True)
            elif e.type == X.ConfigureNotify:
                print(f"configure {e.window.id} {e.width} {e.height}", flush=True)
        time.sleep(0.005)


def close(window_id):
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.sync()


if __name__ == "__main__":
    if sys.argv[1] == "sizes":
        sizes(float(sys.argv[2]))
    elif sys.argv[1] == "close":
        close(int(sys.argv[2], 0))
    else:
        sys.exit(2)
