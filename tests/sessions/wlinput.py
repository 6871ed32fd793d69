#!/usr/bin/python3
"""Moves the pointer of a Wayland compositor and clicks, as a pointer device would.

    wlinput.py move X Y W H      the pointer to X,Y of a W x H screen
    wlinput.py click X Y W H     there, then a left click

It speaks the Wayland wire protocol itself (no bindings needed) and uses what the compositor
offers: wlroots' virtual pointer (sway) or KWin's fake input (KWin wants
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in its environment for a client without a desktop file).
"""
import os
import socket
import struct
import sys
import time

BTN_LEFT = 0x110


class Connection:
    def __init__(self):
        runtime = os.environ["XDG_RUNTIME_DIR"]
        name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(name if name.startswith("/") else os.path.join(runtime, name))
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        i = self.next_id
        self.next_id += 1
        return i

    def send(self, obj, opcode, *args):
        body = b""
        for a in args:
            if isinstance(a, str):
                data = a.encode() + b"\0"
                body += struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)
            elif isinstance(a, float):  # wl_fixed
                body += struct.pack("<i", int(round(a * 256)))
            else:
                body += struct.pack("<I", a & 0xFFFFFFFF)
        self.sock.sendall(struct.pack("<II", obj, ((8 + len(body)) << 16) | opcode) + body)

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                obj, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                body = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                yield obj, word & 0xFFFF, body
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("wlinput: the compositor closed the connection")
            self.buffer += chunk

    def roundtrip(self, on_event=None):
        callback = self.new_id()
        self.send(1, 0, callback)  # wl_display.sync
        for obj, opcode, body in self.events():
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("<III", body)
                raise SystemExit("wlinput: protocol error %d: %s" % (code, body[12:12 + length - 1].decode()))
            if obj == callback and opcode == 0:
                return
            if on_event:
                on_event(obj, opcode, body)


def string_at(body, offset):
    (length,) = struct.unpack_from("<I", body, offset)
    text = body[offset + 4:offset + 4 + length - 1].decode()
    return text, offset + 4 + length + (-length % 4)


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("move", "click"):
        raise SystemExit(__doc__)
    x, y, w, h = (int(v) for v in sys.argv[2:])
    c = Connection()
    registry = c.new_id()
    c.send(1, 1, registry)  # wl_display.get_registry
    globals_ = {}

    def on_global(obj, opcode, body):
        if obj == registry and opcode == 0:
            (name,) = struct.unpack_from("<I", body)
            interface, offset = string_at(body, 4)
            (version,) = struct.unpack_from("<I", body, offset)
            globals_[interface] = (name, version)

    c.roundtrip(on_global)

    def bind(interface, version):
        name, offered = globals_[interface]
        i = c.new_id()
        c.send(registry, 0, name, interface, min(version, offered), i)
        return i

    now = lambda: int(time.monotonic() * 1000) & 0xFFFFFFFF
    if "zwlr_virtual_pointer_manager_v1" in globals_:
        manager = bind("zwlr_virtual_pointer_manager_v1", 1)
        pointer = c.new_id()
        c.send(manager, 0, 0, pointer)  # create_virtual_pointer(no seat)
        c.send(pointer, 1, now(), x, y, w, h)  # motion_absolute
        c.send(pointer, 4)  # frame
        c.roundtrip()
        if sys.argv[1] == "click":
            time.sleep(0.1)
            for state in (1, 0):
                c.send(pointer, 2, now(), BTN_LEFT, state)  # button
                c.send(pointer, 4)
                c.roundtrip()
                time.sleep(0.05)
        time.sleep(0.1)
        c.send(pointer, 8)  # destroy
        c.roundtrip()
    elif "org_kde_kwin_fake_input" in globals_:
        fake = bind("org_kde_kwin_fake_input", 4)
        c.send(fake, 0, "hirfut-sessions", "desktop session test")  # authenticate
        c.send(fake, 9, float(x), float(y))  # pointer_motion_absolute
        c.roundtrip()
        if sys.argv[1] == "click":
            time.sleep(0.1)
            for state in (1, 0):
                c.send(fake, 2, BTN_LEFT, state)  # button
                c.roundtrip()
                time.sleep(0.05)
    else:
        raise SystemExit("wlinput: the compositor offers neither a virtual pointer nor fake input")


main()
