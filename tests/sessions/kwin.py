#!/usr/bin/python3
"""KWin on Wayland, from outside: screenshots and closing the active window.

    kwin.py shot FILE    the whole workspace as a PNG (KWin's ScreenShot2 interface on D-Bus;
                         KWin runs with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1)
    kwin.py close TITLE  closes the window of that title, as its close button does (a KWin script)
"""
import json
import os
import struct
import sys
import tempfile
import time
import zlib

import dbus


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


def shot(path):
    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read, write = os.pipe()
    info = screenshot.CaptureWorkspace({"native-resolution": True}, dbus.types.UnixFd(write))
    os.close(write)
    data = b""
    while True:
        chunk = os.read(read, 1 << 20)
        if not chunk:
            break
        data += chunk
    os.close(read)
    width, height, stride, fmt = (int(info[k]) for k in ("width", "height", "stride", "format"))
    # QImage formats: 4-6 are 32-bit B,G,R,A in memory; 17-19 R,G,B,A.
    order = (2, 1, 0) if fmt in (4, 5, 6) else (0, 1, 2)
    rows = []
    for y in range(height):
        line = data[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        for i, o in enumerate(order):
            rgb[i::3] = line[o::4]
        rows.append(bytes(rgb))
    write_png(path, width, height, rows)


def close(title):
    bus = dbus.SessionBus()
    scripting = dbus.Interface(bus.get_object("org.kde.KWin", "/Scripting"), "org.kde.kwin.Scripting")
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as f:
        f.write("for (const c of workspace.clientList())\n"
                "    if (c.caption == %s) c.closeWindow();\n" % json.dumps(title))
    name = "hirfut-close-%d" % os.getpid()
    scripting.loadScript(f.name, name, signature="ss")
    scripting.start()  # runs the scripts loaded and not yet running
    time.sleep(0.3)
    scripting.unloadScript(name)
    os.unlink(f.name)


if len(sys.argv) == 3 and sys.argv[1] == "shot":
    shot(sys.argv[2])
elif len(sys.argv) == 3 and sys.argv[1] == "close":
    close(sys.argv[2])
else:
    raise SystemExit(__doc__)
