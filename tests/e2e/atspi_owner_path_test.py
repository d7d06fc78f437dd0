#!/usr/bin/python3
"""atspi_owner_path_test.py BUILD_DIR

The real program driven as an assistive tool drives it: velbrin runs on a
virtual display with the AT-SPI bus, against both simulators on free ports,
with a scratch home. Controls are found by their accessible names and
pressed through AT-SPI actions only: the owner binds the Mac (the phone's
scan and confirmation through the platform simulator's control endpoint),
signs, picks the type, passes the conditions, confirms, hands off to the
phone, which erases and finishes; then the tenant panel's lease card is read
through AT-SPI.

Everything waits by polling with generous time-outs, never by fixed sleeps;
every process it starts runs in its own process group and is ended on any
exit. A failure says which step and prints what the screen reader saw.
"""

import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

TIMEOUT = float(os.environ.get("VELBRIN_E2E_TIMEOUT", "60"))  # per step, in seconds
children = []
scratch = tempfile.mkdtemp(prefix="velbrin-atspi-")
last_tree = {"text": ""}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    if last_tree["text"]:
        print("what the screen reader saw last:\n" + last_tree["text"], file=sys.stderr)
    for name in ("velbrin.log", "platform.log", "agent.log"):
        path = os.path.join(scratch, name)
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                tail = f.read()[-2000:]
            print(f"--- {name} (end)\n{tail}", file=sys.stderr)
    sys.exit(1)


def stop_all():
    for p in reversed(children):
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except OSError:
            pass
    for p in reversed(children):
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except OSError:
                pass
            p.wait()
    children.clear()
    shutil.rmtree(scratch, ignore_errors=True)


def on_signal(signum, _frame):
    stop_all()
    sys.exit(128 + signum)


def start(args, env, log=None, **kw):
    out = open(os.path.join(scratch, log), "w") if log else subprocess.DEVNULL
    p = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True, **kw)
    children.append(p)
    return p


def wait_for(what, test, timeout=TIMEOUT, every=0.2):
    end = time.monotonic() + timeout
    while True:
        try:
            value = test()
        except Exception:  # an object that went away between two calls: ask again
            value = None
        if value:
            return value
        if time.monotonic() > end:
            fail("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(every)


def first_line(path):
    try:
        with open(path) as f:
            return f.readline().strip()
    except OSError:
        return ""


def start_sim(binary, args, log, env):
    p = start([binary, "--port", "0", *args], env, log)
    path = os.path.join(scratch, log)

    def url():
        if p.poll() is not None:
            fail(f"{os.path.basename(binary)} ended: " + open(path).read())
        line = first_line(path)
        return line[len("listening on "):] if line.startswith("listening on http://127.0.0.1:") else None

    return wait_for(os.path.basename(binary) + " to listen", url)


def control(base, what, body):
    req = urllib.request.Request(base + "/_control/" + what, data=json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json"}, method="POST")
    with urllib.request.urlopen(req, timeout=10) as r:
        if r.status != 200:
            fail(f"control {what} {body}: {r.status}")
        return json.load(r)


def start_display(env):
    """Xvfb on a free display number it picks itself (-displayfd)."""
    read, write = os.pipe()
    start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"], env,
          "xvfb.log", pass_fds=(write,))
    os.close(write)
    number = b""
    end = time.monotonic() + TIMEOUT
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            fail("Xvfb named no display")
        chunk = os.read(read, 16)
        if not chunk:
            fail("Xvfb ended before naming its display: " + open(os.path.join(scratch, "xvfb.log")).read())
        number += chunk
    os.close(read)
    return ":" + number.decode().strip()


def start_session_bus(env):
    """A private session bus; its address is the daemon's first line."""
    path = os.path.join(scratch, "dbus.address")
    with open(path, "w") as out:
        children.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                                         stdout=out, stderr=subprocess.DEVNULL, start_new_session=True))
    return wait_for("the session bus", lambda: first_line(path))


def host_root():
    """A Mac as the conditions of managed hosting want it: an Apple chip and a wired port that is up."""
    root = os.path.join(scratch, "host")
    os.makedirs(os.path.join(root, "proc"))
    os.makedirs(os.path.join(root, "etc"))
    with open(os.path.join(root, "proc/cpuinfo"), "w") as f:
        f.write("processor\t: 0\nmodel name\t: Apple M2 Pro\n")
    with open(os.path.join(root, "proc/meminfo"), "w") as f:
        f.write("MemTotal:       16777216 kB\n")
    with open(os.path.join(root, "etc/hostname"), "w") as f:
        f.write("studio-7\n")
    # Loopback always has an IPv4 address; here it passes for a cabled Ethernet port.
    port = os.path.join(root, "sys/class/net/lo")
    os.makedirs(port)
    for name, text in (("type", "1\n"), ("carrier", "1\n"), ("device", "")):
        with open(os.path.join(port, name), "w") as f:
            f.write(text)
    return root


# ---- reading the program through AT-SPI -------------------------------------------------


class Reader:
    def __init__(self, atspi, pyatspi):
        self.Atspi = atspi
        self.pyatspi = pyatspi

    def app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for a in desktop:
            if a is not None and a.name == "velbrin":
                return a
        return None

    def items(self):
        """Every accessible object of the program's visible windows: (role, name, object), in tree order."""
        app = self.app()
        if app is None:
            return []
        # The program's children change as pages change: read them fresh.
        self.Atspi.Accessible.clear_cache(app)
        out = []

        def walk(a, depth):
            role, name = a.getRoleName(), a.name or ""
            out.append((depth, role, name, a))
            for i in range(a.childCount):
                c = a.getChildAtIndex(i)
                if c is not None:
                    walk(c, depth + 1)

        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.getState().contains(self.pyatspi.STATE_SHOWING):
                walk(w, 0)
        last_tree["text"] = "\n".join("  " * d + f"{r} '{n}'" for d, r, n, _ in out)
        return out

    def find(self, name, roles=None, prefix=False):
        for _, role, n, a in self.items():
            if (n.startswith(name) if prefix else n == name) and (roles is None or role in roles):
                return a
        return None

    def enabled(self, a):
        return a.getState().contains(self.pyatspi.STATE_ENABLED) and not a.getState().contains(
            self.pyatspi.STATE_INSENSITIVE) if a is not None else False

    def texts(self):
        return [n for _, role, n, _ in self.items() if role == "label"]


CONTROLS = ("push button", "check box", "radio button", "link", "toggle button", "menu button", "push button menu")


def press(reader, name, roles=CONTROLS, prefix=False, what=None):
    """Waits for an enabled control of that name and runs its first action, as a screen reader's user would."""
    def ready():
        a = reader.find(name, roles, prefix)
        if a is None or not a.getState().contains(reader.pyatspi.STATE_SENSITIVE):
            return None
        action = a.queryAction()
        return a if action.nActions > 0 else None

    a = wait_for(what or f"an enabled control named “{name}”", ready)
    if not a.queryAction().doAction(0):
        fail(f"the action of “{name}” was refused")


def check(reader, name):
    """Ticks a check box by its action unless it is ticked already."""
    a = wait_for(f"the check box “{name}”", lambda: reader.find(name, ("check box",)))
    if not a.getState().contains(reader.pyatspi.STATE_CHECKED):
        a.queryAction().doAction(0)
        wait_for(f"“{name}” to be ticked",
                 lambda: (reader.find(name, ("check box",)) or a).getState().contains(reader.pyatspi.STATE_CHECKED))


def shown(reader, name, prefix=False):
    return wait_for(f"“{name}” on screen", lambda: reader.find(name, None, prefix))


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"):
        if not shutil.which(tool):
            fail(f"{tool} is missing (scripts/setup installs xvfb, dbus and at-spi2-core)")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
    except (ImportError, ValueError):
        fail("python3-pyatspi is missing (scripts/setup installs it)")

    home = os.path.join(scratch, "home")
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VELBRIN_", "DBUS_", "AT_SPI", "QT_"))}
    env.update({
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "BROWSER": "true",
        "NO_AT_BRIDGE": "0",
    })
    for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(env[key], mode=0o700)
    env.pop("WAYLAND_DISPLAY", None)
    env["DISPLAY"] = start_display(env)
    env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(env)
    # The accessibility bus and its registry, before the program asks for them.
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env, "at-spi.log")

    def a11y_bus_up():
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True, timeout=10)
        return r.returncode == 0 and "unix:" in r.stdout

    wait_for("the accessibility bus", a11y_bus_up)

    platform = start_sim(os.path.join(build, "sim/velbrin-platform-sim"), [], "platform.log", env)
    agent = start_sim(os.path.join(build, "sim/velbrin-agent-sim"), ["--scenario", "rented-month", "--time-factor", "0"],
                      "agent.log", env)
    for url in (platform, agent):
        if url.endswith(":47817"):
            fail("a simulator took the real agent port")

    app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", VELBRIN_API=platform,
                   VELBRIN_UPDATE_FEED=platform + "/downloads/latest.json")
    velbrin = start([os.path.join(build, "src/app/velbrin"), "--web-origin", platform, "--agent-port",
                     agent.rsplit(":", 1)[1], "--host-root", host_root()], app_env, "velbrin.log")

    # This process reads the program as a screen reader would, on the same buses.
    os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
    import pyatspi
    reader = Reader(Atspi, pyatspi)

    def alive():
        if velbrin.poll() is not None:
            fail(f"velbrin ended with status {velbrin.returncode}")
        return reader.app()

    wait_for("velbrin on the accessibility bus", alive)

    # ---- bind: the QR code reads as its link; the phone scans and confirms
    link = shown(reader, platform + "/b/", prefix=True).name
    print("bind link:", link)
    control(platform, "session", {"action": "scan"})
    shown(reader, "已扫码，请在手机上确认绑定。")
    control(platform, "session", {"action": "confirm"})

    # ---- sign
    check(reader, "我已阅读并同意《机主协议》")
    press(reader, "同意并继续")

    # ---- type: managed hosting, the one type open now
    press(reader, "托管", prefix=True)
    press(reader, "下一步：检查这台 Mac")

    # ---- conditions: met by the host; the payout account turns active on the platform
    shown(reader, "托管条件")
    control(platform, "payout", {"status": "active"})
    press(reader, "下一步：加入托管", what="“下一步：加入托管” to be enabled once every condition is met")

    # ---- confirm
    check(reader, "我已备份需要的数据")
    check(reader, "我知道加入后这台 Mac 只用来出租")
    press(reader, "确认，用手机继续")

    # ---- hand-off: the phone takes over; it erases, then the Mac is managed
    shown(reader, platform + "/join/", prefix=True)
    control(platform, "join", {"action": "erase"})
    press(reader, "打开抹掉设置")
    control(platform, "join", {"action": "managed"})

    # ---- managed: the tenant panel of the rented Mac, its lease card read aloud
    shown(reader, "租期")
    texts = wait_for("the lease card's texts",
                     lambda: (lambda all: all if any(t.startswith("月卡") for t in all) else None)(reader.texts()))
    expected = ["租期", "使用中"]
    for t in expected:
        if t not in texts:
            fail(f"the lease card does not read “{t}”")
    if not any(t.startswith("剩余 ") for t in texts) or not any(t.startswith("月卡 · ") for t in texts):
        fail("the lease card reads no time left or no plan: " + ", ".join(texts))
    bar = reader.find("租期", ("progress bar",))
    if bar is None or bar.queryValue().currentValue <= 0:
        fail("the lease's progress bar is missing or empty")
    print("lease card:", " | ".join(t for t in texts if t in expected or t.startswith(("剩余", "月卡")) or t.endswith("到期")))
    print("PASS")


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        main()
    finally:
        stop_all()
