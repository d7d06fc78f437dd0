"""The pieces the end-to-end tests share: a scratch home, the child processes
(a virtual display, a private session bus, the accessibility bus, the
simulators, velbrin itself), waits that poll with a time-out, and a reader
of the program's windows through AT-SPI, as a screen reader reads them.

Every process is started in its own process group and ended on any exit;
a failure names the step it was in and prints what the screen reader saw
and the end of each log.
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
CONTROLS = ("push button", "check box", "radio button", "link", "toggle button", "menu button", "push button menu")
STRIPPED = ("VELBRIN_", "DBUS_", "AT_SPI", "QT_")


def build_dir(usage):
    """The build tree named as the one argument, or the usage text and exit 2."""
    if len(sys.argv) != 2:
        print(usage, file=sys.stderr)
        sys.exit(2)
    return os.path.abspath(sys.argv[1])


class Harness:
    def __init__(self, prefix, logs):
        sys.stdout.reconfigure(line_buffering=True)  # progress shows as it happens, also under ctest
        self.scratch = tempfile.mkdtemp(prefix=prefix)
        self.logs = logs  # the log files worth showing on a failure, in this order
        self.children = []
        self.last_tree = ""
        self.look = None  # reads the screen afresh for a failure's report, once there is a reader
        self.step = ""  # what the test is doing, named in a failure
        self.began = time.monotonic()

    def begin(self, step):
        """Names the step now under way, and says how long the one before took."""
        now = time.monotonic()
        if self.step:
            print(f"  ({self.step}: {now - self.began:.1f} s)", flush=True)
        self.step, self.began = step, now

    # ---- failing and ending ------------------------------------------------------------

    def fail(self, message):
        where = f"[{self.step}] " if self.step else ""
        print("FAIL: " + where + message, file=sys.stderr)
        look, self.look = self.look, None
        if look:
            try:
                look()
            except Exception:  # noqa: BLE001 - the program may be gone; the last reading stands
                pass
        if self.last_tree:
            print("what the screen reader saw last:\n" + self.last_tree, file=sys.stderr)
        for name in self.logs:
            path = os.path.join(self.scratch, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    tail = f.read()[-2000:]
                print(f"--- {name} (end)\n{tail}", file=sys.stderr)
        sys.exit(1)

    def end(self, p, timeout=10):
        """Ends one child's process group: politely, then for good."""
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except OSError:
            pass
        try:
            p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except OSError:
                pass
            p.wait()
        if p in self.children:
            self.children.remove(p)

    def stop_all(self):
        for p in reversed(list(self.children)):
            self.end(p)
        self.children.clear()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def run(self, main):
        """Runs main() with every child ended on any way out, a signal included."""
        def on_signal(signum, _frame):
            self.stop_all()
            sys.exit(128 + signum)

        signal.signal(signal.SIGTERM, on_signal)
        signal.signal(signal.SIGINT, on_signal)
        try:
            main()
        finally:
            self.stop_all()

    # ---- processes and waits -----------------------------------------------------------

    def path(self, *names):
        return os.path.join(self.scratch, *names)

    def start(self, args, env, log=None, **kw):
        out = open(self.path(log), "a") if log else subprocess.DEVNULL
        p = subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True, **kw)
        self.children.append(p)
        return p

    def wait_for(self, what, test, timeout=TIMEOUT, every=0.2):
        end = time.monotonic() + timeout
        while True:
            try:
                value = test()
            except Exception:  # an object that went away between two calls: ask again
                value = None
            if value:
                return value
            if time.monotonic() > end:
                self.fail("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(every)

    def first_line(self, path):
        try:
            with open(path) as f:
                return f.readline().strip()
        except OSError:
            return ""

    def start_sim(self, binary, args, log, env):
        """Starts a simulator; returns its base URL and process."""
        log_path = self.path(log)
        start_size = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        p = self.start([binary, *args], env, log)

        def url():
            if p.poll() is not None:
                self.fail(f"{os.path.basename(binary)} ended: " + open(log_path).read()[start_size:])
            with open(log_path) as f:
                f.seek(start_size)
                line = f.readline().strip()
            return line[len("listening on "):] if line.startswith("listening on http://127.0.0.1:") else None

        base = self.wait_for(os.path.basename(binary) + " to listen", url)
        if base.endswith(":47817"):
            self.fail("a simulator took the real agent port")
        return base, p

    def control(self, base, what, body=None):
        """A simulator's control endpoint: POST with a body, GET without."""
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(base + "/_control/" + what, data=data,
                                     headers={"Content-Type": "application/json"},
                                     method="POST" if data is not None else "GET")
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return json.load(r)
        except Exception as e:  # noqa: BLE001 - any failure of the control call ends the test
            self.fail(f"control {what} {body}: {e}")

    # ---- the desktop: display, buses ----------------------------------------------------

    def scratch_env(self):
        """The environment of every child: a scratch home and its XDG folders, nothing of ours inherited."""
        home = self.path("home")
        env = {k: v for k, v in os.environ.items() if not k.startswith(STRIPPED)}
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
        return env

    def start_display(self, env):
        """Xvfb on a free display number it picks itself (-displayfd)."""
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-nolisten", "tcp"], env,
                   "xvfb.log", pass_fds=(write,))
        os.close(write)
        number = b""
        end = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                self.fail("Xvfb named no display")
            chunk = os.read(read, 16)
            if not chunk:
                self.fail("Xvfb ended before naming its display: " + open(self.path("xvfb.log")).read())
            number += chunk
        os.close(read)
        return ":" + number.decode().strip()

    def start_session_bus(self, env):
        """A private session bus; its address is the daemon's first line."""
        path = self.path("dbus.address")
        with open(path, "w") as out:
            self.children.append(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                                  env=env, stdout=out, stderr=subprocess.DEVNULL,
                                                  start_new_session=True))
        return self.wait_for("the session bus", lambda: self.first_line(path))

    def start_accessibility_bus(self, env):
        """The accessibility bus and its registry, before the program asks for them."""
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env, "at-spi.log")

        def up():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True, timeout=10)
            return r.returncode == 0 and "unix:" in r.stdout

        self.wait_for("the accessibility bus", up)

    def desktop(self):
        """A scratch home with a display, a session bus and the accessibility bus; returns its environment."""
        for tool in ("Xvfb", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"):
            if not shutil.which(tool):
                self.fail(f"{tool} is missing (scripts/setup installs xvfb, dbus and at-spi2-core)")
        env = self.scratch_env()
        env["DISPLAY"] = self.start_display(env)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.start_session_bus(env)
        self.start_accessibility_bus(env)
        return env

    def host_root(self, serial=None):
        """A Mac as the conditions of managed hosting want it: an Apple chip and a wired port that is up."""
        root = self.path("host")
        os.makedirs(os.path.join(root, "proc"))
        os.makedirs(os.path.join(root, "etc"))
        with open(os.path.join(root, "proc/cpuinfo"), "w") as f:
            f.write("processor\t: 0\nmodel name\t: Apple M2 Pro\n")
        with open(os.path.join(root, "proc/meminfo"), "w") as f:
            f.write("MemTotal:       16777216 kB\n")
        with open(os.path.join(root, "etc/hostname"), "w") as f:
            f.write("studio-7\n")
        if serial:
            dmi = os.path.join(root, "sys/class/dmi/id")
            os.makedirs(dmi)
            with open(os.path.join(dmi, "product_serial"), "w") as f:
                f.write(serial + "\n")
        # Loopback always has an IPv4 address; here it passes for a cabled Ethernet port.
        port = os.path.join(root, "sys/class/net/lo")
        os.makedirs(port)
        for name, text in (("type", "1\n"), ("carrier", "1\n"), ("device", "")):
            with open(os.path.join(port, name), "w") as f:
                f.write(text)
        return root

    def reader(self, env):
        """Reads the program through AT-SPI on the test's own display and buses."""
        try:
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi
        except (ImportError, ValueError):
            self.fail("python3-pyatspi is missing (scripts/setup installs it)")
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        import pyatspi
        reader = Reader(self, Atspi, pyatspi)
        self.look = reader.items
        return reader


# ---- reading the program through AT-SPI -------------------------------------------------


class Reader:
    def __init__(self, harness, atspi, pyatspi):
        self.h = harness
        self.Atspi = atspi
        self.pyatspi = pyatspi

    def app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for a in desktop:
            if a is not None and a.name == "velbrin":
                return a
        return None

    def items(self):
        """Every accessible object of the program's visible windows: (depth, role, name, object), in tree order."""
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
        self.h.last_tree = "\n".join("  " * d + f"{r} '{n}'" for d, r, n, _ in out)
        return out

    def find(self, name, roles=None, prefix=False):
        for _, role, n, a in self.items():
            if (n.startswith(name) if prefix else n == name) and (roles is None or role in roles):
                return a
        return None

    def texts(self):
        return [n for _, role, n, _ in self.items() if role == "label"]

    def press(self, name, roles=CONTROLS, prefix=False, what=None):
        """Waits for an enabled control of that name and runs its first action, as a screen reader's user would."""
        def ready():
            a = self.find(name, roles, prefix)
            if a is None or not a.getState().contains(self.pyatspi.STATE_SENSITIVE):
                return None
            action = a.queryAction()
            return a if action.nActions > 0 else None

        a = self.h.wait_for(what or f"an enabled control named “{name}”", ready)
        if not a.queryAction().doAction(0):
            self.h.fail(f"the action of “{name}” was refused")

    def check(self, name):
        """Ticks a check box by its action unless it is ticked already."""
        a = self.h.wait_for(f"the check box “{name}”", lambda: self.find(name, ("check box",)))
        if not a.getState().contains(self.pyatspi.STATE_CHECKED):
            a.queryAction().doAction(0)
            self.h.wait_for(f"“{name}” to be ticked",
                            lambda: (self.find(name, ("check box",)) or a).getState().contains(
                                self.pyatspi.STATE_CHECKED))

    def shown(self, name, prefix=False, timeout=TIMEOUT):
        return self.h.wait_for(f"“{name}” on screen", lambda: self.find(name, None, prefix), timeout)
