#!/usr/bin/env python3
"""The ticker window as a screen reader meets it.

Reads the running program over AT-SPI with pyatspi, the library the Orca screen reader is built
on: the roles, names, descriptions, values and states of its controls, what a press, a click, a
key and a new ticker text change, and which events the program sends for them. Everything runs
in a world of its own: a private D-Bus session, the accessibility bus and registry started by
hand, on the X display it is given (tools/xvfb-run.sh provides one with openbox).

Usage: atspi_tree.py HIRFUT SCREENGRAB
Prints the tree as AT-SPI shows it, then every check that fails; the exit status is 0 only when
none did.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT = float(os.environ.get("HIRFUT_A11Y_WAIT", "20"))  # seconds for any one condition
POLL = 0.02

# Every event a screen reader may listen to; the program only sends those someone asked for.
EVENT_KINDS = [
    "object:state-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:text-selection-changed",
    "object:value-changed",
    "object:children-changed",
    "object:bounds-changed",
    "object:visible-data-changed",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:attributes-changed",
    "window:",
    "focus:",
]


class Timeout(Exception):
    pass


def log(*parts):
    print(*parts, flush=True)


# ---------------------------------------------------------------------------------------------
# Processes


class Processes:
    """The processes this script starts, each in a process group of its own, all taken down at
    the end. The script is the subreaper of its descendants, so a helper that forks away (the
    accessibility bus launcher starts its own dbus-daemon) is still found and reaped."""

    def __init__(self):
        self.started = []
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_CHILD_SUBREAPER = 36
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.tmp = tempfile.mkdtemp(prefix="hirfut-a11y-")
        os.chmod(self.tmp, 0o700)

    def start(self, args, env=None, stdout=None):
        p = subprocess.Popen(args, env=env, stdout=stdout, start_new_session=True)
        self.started.append(p)
        return p

    def _children(self):
        pids = set()
        for tid in os.listdir("/proc/self/task"):
            try:
                with open(f"/proc/self/task/{tid}/children") as f:
                    pids.update(int(x) for x in f.read().split())
            except OSError:
                pass
        return pids

    def _reap(self, deadline):
        while time.monotonic() < deadline:
            for p in self.started:
                p.poll()
            try:
                while True:
                    pid, _ = os.waitpid(-1, os.WNOHANG)
                    if pid == 0:
                        break
            except ChildProcessError:
                pass
            if not self._children():
                return True
            time.sleep(POLL)
        return False

    def stop(self):
        # Newest first, each asked by itself to go, so that a launcher takes down what it
        # launched; then whatever is left of its process group, then orphans.
        for p in reversed(self.started):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    pass
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for pid in self._children():
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if not self._reap(time.monotonic() + 5):
            for pid in self._children():
                log(f"atspi_tree: process {pid} ignored SIGTERM; killing it")
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self._reap(time.monotonic() + 5)
        shutil.rmtree(self.tmp, ignore_errors=True)


def read_line(pipe, what):
    deadline = time.monotonic() + WAIT
    buf = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([pipe], [], [], deadline - time.monotonic())
        if not ready:
            break
        chunk = os.read(pipe.fileno(), 4096)
        if not chunk:
            break
        buf += chunk
        if b"\n" in buf:
            return buf.split(b"\n", 1)[0].decode()
    raise Timeout(f"{what} did not start")


# ---------------------------------------------------------------------------------------------
# Waiting


def pump():
    from gi.repository import GLib

    ctx = GLib.MainContext.default()
    while ctx.pending():
        ctx.iteration(False)


def wait_for(condition, what, timeout=WAIT):
    """Polls condition (events delivered in between) until it returns something true; returns
    that. An exception inside it counts as not yet."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        pump()
        try:
            value = condition()
            if value:
                return value
        except Exception as e:  # an object that is not there yet, a bus hiccup
            last_error = e
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Timeout(f"waited {timeout:.0f} s for {what}{detail}")
        time.sleep(POLL)


# ---------------------------------------------------------------------------------------------
# The accessibility world


def start_world(procs):
    """A D-Bus session, the accessibility bus on it and the registry; returns the environment
    for the program."""
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = procs.tmp  # the accessibility bus puts its socket here
    for var in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID"):
        env.pop(var, None)
    session = procs.start(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        env=env,
        stdout=subprocess.PIPE,
    )
    env["DBUS_SESSION_BUS_ADDRESS"] = read_line(session.stdout, "dbus-daemon")
    os.environ.update(XDG_RUNTIME_DIR=env["XDG_RUNTIME_DIR"],
                      DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])

    from gi.repository import Gio, GLib

    bus = Gio.DBusConnection.new_for_address_sync(
        env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )
    procs.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)

    def a11y_address():
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START,
                              1000, None)
        return reply.unpack()[0]

    address = wait_for(a11y_address, "the accessibility bus")
    a11y = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )
    # This script's own client library goes straight to that bus.
    os.environ["AT_SPI_BUS_ADDRESS"] = address
    procs.start(["/usr/libexec/at-spi2-registryd"], env=dict(env, AT_SPI_BUS_ADDRESS=address))

    def registry_up():
        reply = a11y.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner",
                               GLib.Variant("(s)", ("org.a11y.atspi.Registry",)),
                               GLib.VariantType("(b)"), Gio.DBusCallFlags.NONE, 1000, None)
        return reply.unpack()[0]

    wait_for(registry_up, "the accessibility registry")
    a11y.close_sync(None)
    bus.close_sync(None)
    # The program finds the accessibility bus the way it does on a desktop: through the session
    # bus. Accessibility is forced on, as a running screen reader would have it.
    return dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")


class Events:
    """Every event the program sends, in order."""

    def __init__(self, pyatspi):
        self.log = []
        pyatspi.Registry.registerEventListener(self._on, *EVENT_KINDS)

    def _on(self, e):
        self.log.append((e.type, e.source, e.detail1, e.detail2, e.any_data))

    def mark(self):
        pump()
        return len(self.log)

    def since(self, mark, kind="", source=None):
        pump()
        return [
            ev for ev in self.log[mark:]
            if ev[0].startswith(kind) and (source is None or same(ev[1], source))
        ]


# ---------------------------------------------------------------------------------------------
# Reading the tree


def same(a, b):
    try:
        return a is b or (a.path == b.path and a.get_bus_name() == b.get_bus_name())
    except Exception:
        return False


def fresh(node):
    node.clearCache()
    return node


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def states(node):
    import pyatspi

    return {pyatspi.stateToString(s) for s in fresh(node).getState().getStates()}


def value_of(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return (v.currentValue, v.minimumValue, v.maximumValue, v.minimumIncrement)


def text_of(node):
    try:
        t = node.queryText()
    except NotImplementedError:
        return None
    return t.getText(0, -1)


def describe(node):
    parts = [f"{fresh(node).getRoleName()} {node.name!r}"]
    if node.description:
        parts.append(f"description {node.description!r}")
    v = value_of(node)
    if v is not None:
        parts.append("value {:g} of {:g}..{:g} step {:g}".format(*v))
    st = states(node) & {"focused", "checked", "pressed", "checkable", "focusable"}
    if st:
        parts.append(" ".join(sorted(st)))
    return "  ".join(parts)


def dump(node, depth=0):
    log("  " * depth + describe(node))
    for child in node:
        if child is not None:
            dump(child, depth + 1)


def extents(node):
    import pyatspi

    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


# ---------------------------------------------------------------------------------------------
# The checks


class Checks:
    def __init__(self):
        self.failed = []

    def that(self, ok, what):
        if not ok:
            self.failed.append(what)
            log(f"FAIL: {what}")
        return ok

    def equal(self, got, want, what):
        return self.that(got == want, f"{what}: got {got!r}, want {want!r}")


def picture_pixel(node, screengrab, tmp):
    """A screen point inside the node's box where the window has painted black: clicks on
    key-colour pixels fall through the see-through window to what lies behind it. Black is the
    button's picture, painted however the button looks; a flat button that is down fills its face
    only while the pointer is elsewhere, so a face pixel turns into a hole as the pointer comes."""
    x, y, w, h = extents(node)
    shot = os.path.join(tmp, "button.ppm")
    env = {k: v for k, v in os.environ.items() if k not in ("AT_SPI_BUS_ADDRESS",
                                                           "DBUS_SESSION_BUS_ADDRESS")}
    subprocess.run([screengrab, shot, str(x), str(y), str(w), str(h)], check=True, env=env)
    with open(shot, "rb") as f:
        data = f.read()
    # Binary PPM: "P6", width, height, maxval, then RGB triples.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    pw, ph = int(fields[1]), int(fields[2])
    best = None
    for py in range(ph):
        for px in range(pw):
            i = pos + 3 * (py * pw + px)
            if max(data[i:i + 3]) > 64:
                continue
            d = (px - pw / 2) ** 2 + (py - ph / 2) ** 2
            if best is None or d < best[0]:
                best = (d, x + px, y + py)
    if best is None:
        raise Timeout("no black pixel on the pause button")
    return best[1], best[2]


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Program:
    """The running program as the client sees it."""

    def __init__(self, app, path):
        self.app = app
        self.path = path

    def find(self, role, name):
        for node in walk(self.app):
            if fresh(node).name == name and role in (None, node.getRoleName()):
                return node
        return None


def steps_of(label, count):
    """A condition that holds once the label has moved count times since it was made."""
    seen = [extents(label)[0]]

    def moved():
        x = extents(label)[0]
        if x != seen[-1]:
            seen.append(x)
        return len(seen) > count

    return moved


def title_of(program):
    """The application title: the program file's name without folder and extension, the first
    character as it is and the rest in lower case."""
    base = os.path.basename(program)
    if "." in base:
        base = base[:base.rindex(".")]
    return base[:1] + base[1:].lower()


def check_tree(p, checks, nodes):
    """Roles, names, descriptions and values as the window opens."""
    app = p.app
    checks.equal(app.name, title_of(p.path), "the application's name (its title)")
    windows = [w for w in app if w is not None]
    checks.equal([(fresh(w).getRoleName(), w.name) for w in windows], [("frame", "Hírfutár")],
                 "the window")
    for node in walk(app):
        pressable = False
        try:
            pressable = node.queryAction().nActions > 0
        except NotImplementedError:
            pass
        if pressable or "focusable" in states(node):
            checks.that(node.name.strip() != "",
                        f"a {node.getRoleName()} that can be pressed or focused has no name "
                        f"(in {node.parent.getRoleName()} {node.parent.name!r})")
    # Each control: role, name, description (its hint), value (current, min, max, step).
    expected = [
        ("text", "Szöveg", "Szöveg", None),
        ("spin button", "Méret", "Méret", (24, 8, 80, 2)),
        ("spin button", "Sebesség", "Sebesség", (-5, -20, 20, 1)),
        ("push button", "Szín", "Szín", None),
        ("push button", "Stop", "Stop", None),
        ("panel", "Beállítások", "Beállítások", None),
        ("push button", "Nagyobb", "", None),
        ("push button", "Kisebb", "", None),
        ("push button", "Balra", "", None),
        ("push button", "Jobbra", "", None),
    ]
    for role, name, description, value in expected:
        node = p.find(role, name)
        nodes[name] = node
        if not checks.that(node is not None, f"no {role} named {name!r}"):
            continue
        checks.equal(node.description, description, f"{name!r}: description")
        if value is not None:
            checks.equal(value_of(node), tuple(float(x) for x in value),
                         f"{name!r}: value, minimum, maximum, step")
    # Qt's AT-SPI bridge knows no toggle-button role; a checkable button reaches AT-SPI as a
    # check box, as every checkable Qt button does. Either role carries the checked state.
    pause = p.find(None, "Szünet")
    nodes["Szünet"] = pause
    if checks.that(pause is not None, "nothing named 'Szünet'"):
        checks.that(pause.getRoleName() in ("toggle button", "check box"),
                    f"'Szünet' is a {pause.getRoleName()}, not a toggle button or check box")
        checks.equal(pause.description, "Szünet", "'Szünet': description")
        # (Qt's bridge passes no "checkable" state on: the role says it.)
        checks.that(not {"checked", "pressed"} & states(pause), "'Szünet' is down at start")
    caption = "Ébresztő!  Még óra van!"
    label = p.find("label", caption)
    nodes["label"] = label
    if checks.that(label is not None, f"no label named {caption!r}"):
        checks.equal(text_of(label), caption, "the ticker label's text")


def check_glide(p, checks, nodes, events):
    """The text glides; nothing is announced for that."""
    label = nodes.get("label")
    if label is None:
        return
    mark = events.mark()
    wait_for(steps_of(label, 3), "three steps of the ticker text")
    checks.equal([ev[0] for ev in events.since(mark)], [], "events sent while the text glides")


def check_new_text(p, checks, nodes, events):
    """A new ticker text: the label reads it, and says so once, not on every step."""
    label, field = nodes.get("label"), nodes.get("Szöveg")
    if label is None or field is None:
        return
    mark = events.mark()
    field.queryEditableText().setTextContents("Új hír")
    wait_for(lambda: fresh(label).name == "Új hír", "the label to take the new text")
    checks.equal(text_of(label), "Új hír", "the ticker label's text after a change")
    wait_for(steps_of(label, 2), "two steps of the new ticker text")
    names = events.since(mark, "object:property-change:accessible-name", label)
    checks.equal(len(names), 1,
                 "name changes announced for the label over a new text and two steps")
    # Back to the field's own text, which the label shows from the first change on.
    field.queryEditableText().setTextContents("Hírfutár")
    wait_for(lambda: fresh(label).name == "Hírfutár", "the label to take the field's text")


def check_pause(p, checks, nodes, events, screengrab, tmp):
    """Pressed through AT-SPI (as a screen reader does), released by a click on the screen."""
    pause, speed, label = nodes.get("Szünet"), nodes.get("Sebesség"), nodes.get("label")
    if pause is None:
        return
    if label is not None:
        # The text stops where it is; it must not stand beneath the button, where its blinking
        # letters would make and fill holes under the click. It moves left: one that is left of
        # the button, or well to its right, or at another height, stays clear.
        def clear():
            lx, ly, lw, lh = extents(label)
            px, py, pw, ph = extents(pause)
            return ly >= py + ph or ly + lh <= py or lx + lw < px or lx > px + pw + 60

        wait_for(clear, "the moving text to be clear of the pause button")
    mark = events.mark()
    action = pause.queryAction()
    checks.that(action.nActions > 0 and action.doAction(0), "'Szünet' cannot be pressed")
    wait_for(lambda: "checked" in states(pause), "'Szünet' to be checked after a press")
    checks.that("pressed" in states(pause), "'Szünet' is checked but not pressed")
    checks.equal([ev[2] for ev in events.since(mark, "object:state-changed:checked", pause)],
                 [1], "'Szünet': checked-state events after a press")
    if speed is not None:
        checks.equal(value_of(speed)[0], 0.0, "the speed while paused")
    # Standing, the text blinks: that is not announced either.
    if label is not None:
        mark = events.mark()
        seen = ["enabled" in states(label)]

        def blinked_twice():
            now = "enabled" in states(label)
            if now != seen[-1]:
                seen.append(now)
            return len(seen) > 2

        wait_for(blinked_twice, "the standing text to blink twice")
        checks.equal([ev[0] for ev in events.since(mark, source=label)], [],
                     "events sent for the label while it blinks")
    mark = events.mark()
    x, y = picture_pixel(pause, screengrab, tmp)
    xdotool("mousemove", str(x), str(y), "click", "1", "mousemove", "0", "0")
    wait_for(lambda: not {"checked", "pressed"} & states(pause),
             "'Szünet' to be released by a click")
    checks.equal([ev[2] for ev in events.since(mark, "object:state-changed:checked", pause)],
                 [0], "'Szünet': checked-state events after a click")
    if speed is not None:
        checks.equal(value_of(speed)[0], -5.0, "the speed after the pause")


def check_arrows(p, checks, nodes, events):
    """Each arrow pressed through AT-SPI steps its box, and the new value is announced; a new
    size of the text changes no name."""
    label = nodes.get("label")
    start = events.mark()
    for arrow, box, want in (("Nagyobb", "Méret", 26), ("Kisebb", "Méret", 24),
                             ("Balra", "Sebesség", -6), ("Jobbra", "Sebesség", -5)):
        button, target = nodes.get(arrow), nodes.get(box)
        if button is None or target is None:
            continue
        mark = events.mark()
        button.queryAction().doAction(0)
        wait_for(lambda: value_of(target)[0] == want, f"{box!r} to read {want} after {arrow!r}")
        checks.that(events.since(mark, "object:property-change:accessible-value", target),
                    f"{box!r}: no value change announced after {arrow!r}")
    if label is not None:
        checks.equal(len(events.since(start, "object:property-change:accessible-name", label)), 0,
                     "name changes announced for the label over new sizes")


def check_keyboard(p, checks, nodes, events):
    """Tab from the text field reaches the size box; Up steps it and the value is announced.
    Where the focus is, is what the focus event says: that is what a screen reader follows."""
    field, size = nodes.get("Szöveg"), nodes.get("Méret")
    wait_for(lambda: "focused" in states(field), "the focus in the text field")
    mark = events.mark()
    xdotool("key", "Tab")

    def gained():
        for ev in events.since(mark, "object:state-changed:focused"):
            if ev[2] == 1 and not same(ev[1], field):
                return ev[1]
        return None

    now = wait_for(gained, "a focus event after Tab")
    checks.equal(describe(now).split("  ")[0], "spin button 'Méret'", "the focus after Tab")
    checks.that("focused" in states(now), "the object the focus event named is not focused")
    if size is None or not same(now, size):
        return
    mark = events.mark()
    xdotool("key", "Up")
    wait_for(lambda: value_of(size)[0] == 26, "'Méret' to read 26 after Up")
    checks.that(events.since(mark, "object:property-change:accessible-value", size),
                "'Méret': no value change announced after Up")


def run(hirfut, screengrab, procs):
    try:
        import gi

        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as e:
        log(f"FAIL: no AT-SPI client library for {sys.executable} ({e}); "
            "tools/packages-test.txt lists python3-pyatspi")
        return 1
    env = start_world(procs)
    import pyatspi

    checks = Checks()
    events = Events(pyatspi)  # before the program starts, so that it sends them from the start
    # The pointer starts mid-screen, where the window opens; it waits in a corner instead.
    xdotool("mousemove", "0", "0")
    program = procs.start([hirfut], env=env)
    desktop = pyatspi.Registry.getDesktop(0)

    def our_app():
        if program.poll() is not None:
            raise SystemExit(f"atspi_tree: the program exited with status {program.returncode}")
        for app in desktop:
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    p = Program(wait_for(our_app, "the program on the accessibility bus"), hirfut)
    field = wait_for(lambda: p.find("text", "Szöveg"), "the text field")
    # The window manager may leave a new window without the focus (openbox does, under load): the
    # window is activated as a task bar would, and the cursor is then in the text field.
    def mapped():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None

    xdotool("windowactivate", wait_for(mapped, "the program's window on the display"))
    wait_for(lambda: "focused" in states(field), "the focus in the text field")

    log("The tree as AT-SPI shows it:")
    dump(p.app)
    log("")

    nodes = {}
    steps = [
        lambda: check_tree(p, checks, nodes),
        lambda: check_glide(p, checks, nodes, events),
        lambda: check_new_text(p, checks, nodes, events),
        lambda: check_pause(p, checks, nodes, events, screengrab, procs.tmp),
        lambda: check_arrows(p, checks, nodes, events),
        lambda: check_keyboard(p, checks, nodes, events),
    ]
    for step in steps:
        try:
            step()
        except Timeout as e:
            checks.that(False, str(e))
        checks.that(program.poll() is None, "the program is gone")
        if program.poll() is not None:
            break

    # Closed as a user closes it, the program ends well, the screen reader still listening (a
    # sanitizer build reports what it found in the exit status).
    if program.poll() is None:
        try:
            xdotool("windowactivate", mapped())
            frame = [w for w in p.app if w is not None][0]
            wait_for(lambda: "active" in states(frame), "the window to be active")
            xdotool("key", "alt+F4")
            wait_for(lambda: program.poll() is not None, "the program to end after Alt+F4")
            checks.equal(program.returncode, 0, "the program's exit status")
        except Timeout as e:
            checks.that(False, str(e))

    if checks.failed:
        log(f"\n{len(checks.failed)} check(s) failed")
        return 1
    log("All checks passed")
    return 0


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)

    def stop(signum, _frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, stop)
    procs = Processes()
    try:
        return run(sys.argv[1], sys.argv[2], procs)
    except Timeout as e:
        log(f"FAIL: {e}")
        return 1
    finally:
        procs.stop()


if __name__ == "__main__":
    sys.exit(main())
