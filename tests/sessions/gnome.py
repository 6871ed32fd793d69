#!/usr/bin/python3
"""GNOME Shell on Wayland, from outside, through its own D-Bus interfaces.

    gnome.py ready         exit status 0 once the shell and mutter's remote desktop are up
    gnome.py shot FILE     the whole screen as a PNG (org.gnome.Shell.Screenshot, asked under the
                           name of GNOME's screenshot tool, which the shell lets take pictures)
    gnome.py key CODE...   presses the keys (evdev codes) together and lets them go
    gnome.py move X Y      moves the pointer to X,Y
    gnome.py click X Y     moves the pointer to X,Y and clicks the left button
    gnome.py overview-off  leaves the overview (the shell starts in it)
    gnome.py close         Alt+F4
Input goes through a remote desktop session of mutter's: the pointer is first pushed into the
bottom-left corner of the 1280x800 screen, then moved to X,Y (a session without a screen cast
has only relative motion).
"""
import sys
import time

import dbus

BTN_LEFT = 0x110
HEIGHT = 800  # the virtual monitor's


def session():
    bus = dbus.SessionBus()
    rd = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                        "org.gnome.Mutter.RemoteDesktop")
    path = rd.CreateSession()
    s = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                       "org.gnome.Mutter.RemoteDesktop.Session")
    s.Start()
    return s


def keys(codes):
    s = session()
    for c in codes:
        s.NotifyKeyboardKeycode(dbus.UInt32(c), True)
        time.sleep(0.05)
    for c in reversed(codes):
        s.NotifyKeyboardKeycode(dbus.UInt32(c), False)
        time.sleep(0.05)
    s.Stop()


def click(x, y, press=True):
    s = session()
    # Into the bottom-left corner (the top-left one is the shell's hot corner), then to X,Y.
    s.NotifyPointerMotionRelative(-5000.0, 5000.0)
    time.sleep(0.1)
    s.NotifyPointerMotionRelative(float(x), float(y - (HEIGHT - 1)))
    time.sleep(0.3)
    if press:
        s.NotifyPointerButton(BTN_LEFT, True)
        time.sleep(0.05)
        s.NotifyPointerButton(BTN_LEFT, False)
        time.sleep(0.1)
    s.Stop()


def ready():
    bus = dbus.SessionBus()
    for name in ("org.gnome.Shell", "org.gnome.Mutter.RemoteDesktop", "org.gnome.Shell.Screenshot"):
        if not bus.name_has_owner(name):
            return 1
    return 0


def leave_overview():
    bus = dbus.SessionBus()
    props = dbus.Interface(bus.get_object("org.gnome.Shell", "/org/gnome/Shell"), "org.freedesktop.DBus.Properties")
    # (A shell busy starting up may answer late: the caller asks again.)
    props.Set("org.gnome.Shell", "OverviewActive", False, timeout=5)
    return 0 if not props.Get("org.gnome.Shell", "OverviewActive", timeout=5) else 1


def shot(path):
    bus = dbus.SessionBus()
    bus.request_name("org.gnome.Screenshot")
    screenshot = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                                "org.gnome.Shell.Screenshot")
    ok, _ = screenshot.Screenshot(False, False, path)
    return 0 if ok else 1


args = sys.argv[1:]
if args == ["ready"]:
    sys.exit(ready())
elif len(args) == 2 and args[0] == "shot":
    sys.exit(shot(args[1]))
elif len(args) >= 2 and args[0] == "key":
    keys([int(a) for a in args[1:]])
elif len(args) == 3 and args[0] in ("click", "move"):
    click(int(args[1]), int(args[2]), args[0] == "click")
elif args == ["overview-off"]:
    sys.exit(leave_overview())
elif args == ["close"]:
    keys([56, 62])
else:
    raise SystemExit(__doc__)
