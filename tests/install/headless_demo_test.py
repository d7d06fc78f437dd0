#!/usr/bin/env python3
"""headless_demo_test.py SOURCE_DIR BUILD_DIR

The demo without a desktop, used as a person would: scripts/headless runs the
program on a virtual display and prints an address; a headless Chromium opens
that address, and what its noVNC page draws must show the tray item in the
bar at the top; a click on it through the page must drop the panel down with
its header (the logo on the left, the "关于" menu button on the right). A
click on that button must open the program's menu there, Escape typed into
the page must close it again, and another click on the tray item must put
the panel away. Stopping the script must stop
everything it started.

The page's pixels are read from noVNC's canvas, the screen exactly as the VNC
server sent it. Screenshots of the browser are left in BUILD_DIR/test-output
for people to look at.
"""

import base64
import fcntl
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

PANEL_BG = (0xF7, 0xF7, 0xF5)  # the panel's background colour, rmBg
TOP_BAR, TOP_BAR_BG = 26, (0xEC, 0xEC, 0xEA)  # the window manager's bar with the tray, as scripts/headless sets it
PANEL_WIDTH = 344


# Where a failure leaves the browser's view of the page, when there is one.
failure_shot = {}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    page, path = failure_shot.get("page"), failure_shot.get("path")
    if page:
        failure_shot.clear()
        page.save_screenshot(path)
        print("the page at the failure: " + path, file=sys.stderr)
    sys.exit(1)


def wait_for(what, test, timeout=90, every=0.25):
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            fail("timed out waiting for " + what)
        time.sleep(every)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening_addresses(port):
    """The local addresses of the sockets listening on a TCP port, from /proc."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            lines = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            address, hex_port = fields[1].split(":")
            if fields[3] == "0A" and int(hex_port, 16) == port:
                found.append(address)
    return found


LOOPBACK = {"0100007F", "00000000000000000000000001000000"}


def high_fd(fd):
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON
    messages ended by a NUL byte, commands on the browser's fd 3 and answers
    and events on its fd 4."""

    def __init__(self, args, log):
        # Clear of 3 and 4, so the shell's redirections cannot close one of them.
        to_browser_r, self.to_browser = (high_fd(fd) for fd in os.pipe())
        self.from_browser, from_browser_w = (high_fd(fd) for fd in os.pipe())
        shell = 'exec "$@" 3<&{0} 4>&{1} {0}<&- {1}>&-'.format(to_browser_r, from_browser_w)
        self.proc = subprocess.Popen(["bash", "-c", shell, "bash"] + args, pass_fds=(to_browser_r, from_browser_w),
                                     stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0

    def send(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        end = time.monotonic() + timeout
        while True:
            while b"\0" not in self.buffer:
                if time.monotonic() > end:
                    fail("Chromium did not answer " + method)
                chunk = os.read(self.from_browser, 1 << 20)
                if not chunk:
                    fail("Chromium ended while answering " + method)
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            answer = json.loads(raw)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    fail("Chromium refused {}: {}".format(method, answer["error"]))
                return answer.get("result", {})

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except SystemExit:
            pass
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()


class Page:
    def __init__(self, devtools, url):
        self.dt = devtools
        target = devtools.send("Target.createTarget", {"url": url})["targetId"]
        self.session = devtools.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

    def call(self, method, params=None):
        return self.dt.send(method, params, session=self.session)

    def eval(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            fail("the page's script failed: " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def screen(self):
        """The VNC screen as noVNC's canvas holds it: (width, height, RGB bytes), or None."""
        got = self.eval("""(() => {
            const c = document.querySelector('#noVNC_container canvas');
            if (!c || c.width < 64 || c.height < 64) return null;
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const rgb = new Uint8Array(c.width * c.height * 3);
            for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
                rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return {w: c.width, h: c.height, rgb: btoa(s)};
        })()""")
        if not got:
            return None
        return Screen(got["w"], got["h"], base64.b64decode(got["rgb"]))

    def click(self, x, y):
        """A left click at screen pixel (x, y), placed through the canvas's on-page box."""
        box = self.eval("""(() => {
            const c = document.querySelector('#noVNC_container canvas');
            const r = c.getBoundingClientRect();
            return {left: r.left, top: r.top, sx: r.width / c.width, sy: r.height / c.height};
        })()""")
        px, py = box["left"] + (x + 0.5) * box["sx"], box["top"] + (y + 0.5) * box["sy"]
        # noVNC's "connected" notice covers the top of the screen for a few
        # seconds; like a person, wait until the spot shows the screen itself.
        wait_for("the screen to be uncovered at the click's spot", lambda: self.eval(
            "document.elementFromPoint({}, {}) === document.querySelector('#noVNC_container canvas')".format(px, py)),
            timeout=30)
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": px, "y": py})
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": px, "y": py, "button": "left", "buttons": buttons, "clickCount": 1})

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent",
                      {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": keycode})

    def save_screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


class Screen:
    def __init__(self, width, height, rgb):
        self.w, self.h, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def box_of(self, colour, tolerance=6):
        """The bounding box (x0, y0, x1, y1), inclusive, of the pixels of a colour; None when there are none."""
        xs, ys = [], []
        r0, g0, b0 = colour
        for y in range(0, self.h):
            row = self.rgb[y * self.w * 3:(y + 1) * self.w * 3]
            hits = [x for x in range(0, self.w, 2)
                    if abs(row[3 * x] - r0) <= tolerance and abs(row[3 * x + 1] - g0) <= tolerance
                    and abs(row[3 * x + 2] - b0) <= tolerance]
            if len(hits) > 20:
                xs += (hits[0], hits[-1])
                ys.append(y)
        if not ys:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys)

    def ink(self, box, background, threshold=60):
        """The pixels of a box that stand out from a background colour."""
        x0, y0, x1, y1 = box
        found = []
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                r, g, b = self.pixel(x, y)
                if abs(r - background[0]) + abs(g - background[1]) + abs(b - background[2]) > threshold:
                    found.append((x, y))
        return found

    def changed_pixels(self, other, box, threshold=60):
        """The pixels of a box that differ from another screen's."""
        x0, y0, x1, y1 = box
        found = []
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                a, b = self.pixel(x, y), other.pixel(x, y)
                if abs(a[0] - b[0]) + abs(a[1] - b[1]) + abs(a[2] - b[2]) > threshold:
                    found.append((x, y))
        return found

    def changed(self, other, box, threshold=60):
        return len(self.changed_pixels(other, box, threshold))


def main():
    source, build = sys.argv[1], os.path.abspath(sys.argv[2])
    for tool in ("chromium", "Xvfb", "x11vnc", "websockify"):
        if not shutil.which(tool):
            fail(tool + " is missing; scripts/setup installs it")
    output = os.path.join(build, "test-output")
    os.makedirs(output, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="headless-demo-test.", dir=build)

    # The program reaches no agent (nothing listens on that port) and no
    # server (VELBRIN_API is empty): its panel and header are there all the same.
    agent_port = free_port()
    web_port = free_port()
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")}
    env["VELBRIN_DEMO_WEB_PORT"] = str(web_port)
    env["TMPDIR"] = scratch
    demo_log = open(os.path.join(scratch, "headless.log"), "w")
    program = [os.path.join(build, "src/app/velbrin"), "--agent-port", str(agent_port)]
    demo = subprocess.Popen([os.path.join(source, "scripts/headless")] + program, cwd=source, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=demo_log, text=True,
                            start_new_session=True)
    browser = None
    try:
        line = demo.stdout.readline().strip()
        match = re.fullmatch(r"open (http://127\.0\.0\.1:(\d+)/vnc\.html\?autoconnect=1\S*) to use velbrin", line)
        if not match:
            demo_log.flush()
            fail("scripts/headless printed {!r}, not the address to open\n{}".format(
                line, open(demo_log.name).read()))
        url, port = match.group(1), int(match.group(2))
        if port != web_port:
            fail("the page is on port {}, not the free port {} it was given".format(port, web_port))
        addresses = listening_addresses(port)
        if not addresses or not set(addresses) <= LOOPBACK:
            fail("the page's port listens on {}, not on the loopback address only".format(addresses))
        demo_log.flush()
        display = re.search(r"virtual display :(\d+)", open(demo_log.name).read())
        if not display:
            fail("scripts/headless did not say which display it made")
        x_socket = "/tmp/.X11-unix/X" + display.group(1)

        profile = os.path.join(scratch, "chromium-profile")
        browser_log = open(os.path.join(scratch, "chromium.log"), "w")
        browser = DevTools(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                            "--no-first-run", "--disable-background-networking", "--disable-component-update",
                            "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                            "--window-size=1280,1000", "about:blank"], browser_log)
        page = Page(browser, url)
        failure_shot.update(page=page, path=os.path.join(output, "headless-demo-failure.png"))

        # The tray item: the dark glyph at the right end of the bar across the
        # top, once it holds still (the bar lays its items out as they come).
        def tray_item():
            screen = page.screen()
            if not screen:
                return None
            # Clear of the bar's edges, which are drawn darker than the bar.
            glyph = screen.ink((screen.w - 80, 2, screen.w - 3, TOP_BAR - 4), TOP_BAR_BG, threshold=450)
            if len(glyph) < 20:
                return None
            return screen, ((min(p[0] for p in glyph) + max(p[0] for p in glyph)) // 2,
                            (min(p[1] for p in glyph) + max(p[1] for p in glyph)) // 2)

        def tray_item_still():
            first = tray_item()
            time.sleep(1)
            second = tray_item()
            return second if first and second and first[1] == second[1] else None

        screen, (ix, iy) = wait_for("the tray item in the top bar", tray_item_still, every=0)
        page.save_screenshot(os.path.join(output, "headless-demo-tray.png"))
        if screen.box_of(PANEL_BG):
            fail("the panel is open before the tray item was clicked")

        # A click on it drops the panel down below it: a rectangle of the
        # panel's background colour, 344 wide, at the top right of the screen.
        page.click(ix, iy)

        def panel_drawn():
            screen = page.screen()
            if not screen:
                return None
            box = screen.box_of(PANEL_BG)
            if not box or abs((box[2] - box[0]) - PANEL_WIDTH) > 4 or box[3] - box[1] < 100:
                return None
            return screen, box

        screen, panel = wait_for("the panel in the page", panel_drawn)

        # A page that is still changing (loading, a first refresh) would blur
        # what the click changes: wait until the panel holds still for a second.
        def settled():
            before = page.screen()
            time.sleep(1)
            after = page.screen()
            box = after.box_of(PANEL_BG) if after else None
            return (after, box) if before and box and after.changed(before, box) < 10 else None

        screen, panel = wait_for("the panel to hold still", settled, timeout=60, every=0)
        page.save_screenshot(os.path.join(output, "headless-demo-panel.png"))
        x0, y0, x1, y1 = panel
        if x1 < screen.w * 0.6 or not TOP_BAR <= y0 <= 120:
            fail("the panel is at {}, not below the tray item at the top right of the {}x{} screen".format(
                panel, screen.w, screen.h))

        # Its header: the logo at the left, 14 points in; the menu button at the right, 18 points in.
        header = y0 + 8, y0 + 52
        logo_box = (x0 + 8, header[0], x0 + 130, header[1])  # the lockup is 104 x 29
        logo = screen.ink(logo_box, PANEL_BG)
        button = screen.ink((x1 - 90, header[0], x1 - 8, header[1]), PANEL_BG)
        if len(logo) < 150:
            fail("no logo at the left of the panel's header ({} marked pixels)".format(len(logo)))
        if len(button) < 20:
            fail("no menu button at the right of the panel's header ({} marked pixels)".format(len(button)))
        bx = (min(p[0] for p in button) + max(p[0] for p in button)) // 2
        by = (min(p[1] for p in button) + max(p[1] for p in button)) // 2

        # A click on the button through the page opens the program's menu below it.
        below = (max(0, x1 - 300), by + 12, min(screen.w - 1, x1 + 40), min(screen.h - 1, by + 260))
        print("clicking at ({}, {}) of the screen".format(bx, by))
        page.click(bx, by)

        # The menu is what changed below the button, hanging from just under it
        # (the page itself may redraw elsewhere meanwhile).
        def menu_open():
            now = page.screen()
            if not now:
                return None
            drawn = now.changed_pixels(screen, below)
            if len(drawn) < 400 or min(y for _, y in drawn) > by + 30:
                return None
            return now, drawn

        with_menu, menu_pixels = wait_for("the menu to open after the click", menu_open, timeout=30)
        page.save_screenshot(os.path.join(output, "headless-demo-menu.png"))

        # Escape typed into the page closes it again: the panel is as it was.
        page.key("Escape", "Escape", 27)

        def menu_closed():
            now = page.screen()
            if not now:
                return None
            left = sum(1 for x, y in menu_pixels if sum(abs(a - b) for a, b in zip(now.pixel(x, y), with_menu.pixel(x, y))) <= 60)
            return now if left < len(menu_pixels) // 10 else None

        wait_for("the menu to close after Escape", menu_closed, timeout=30)

        # Another click on the tray item puts the panel away.
        page.click(ix, iy)
        wait_for("the panel to close", lambda: (lambda now: now and not now.box_of(PANEL_BG))(page.screen()),
                 timeout=30)
        if with_menu.changed(screen, logo_box) > 20:
            fail("more than the menu changed after the click: the logo did too")

        # Stopping the script (Ctrl-C) stops the program, the servers and the display.
        failure_shot.clear()
        browser.close()
        browser = None
        os.killpg(demo.pid, signal.SIGINT)
        try:
            demo.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("scripts/headless did not stop on Ctrl-C")
        wait_for("the page's port to close", lambda: not listening_addresses(port), timeout=15)
        wait_for("the virtual display to go", lambda: not os.path.exists(x_socket), timeout=15)

        def program_gone():
            for pid in filter(str.isdigit, os.listdir("/proc")):
                try:
                    argv = open("/proc/{}/cmdline".format(pid), "rb").read().split(b"\0")
                except OSError:
                    continue
                if program[0].encode() in argv[:1] and str(agent_port).encode() in argv:
                    return False
            return True

        wait_for("the program to end", program_gone, timeout=15)
        print("headless demo: a click on the tray item at ({}, {}) opened the panel, {}x{} at ({}, {}) of {}x{}; "
              "a click opened its menu, Escape closed it, a click on the item closed the panel; "
              "everything stopped with the script".format(ix, iy, x1 - x0, y1 - y0, x0, y0, screen.w, screen.h))
    finally:
        if browser:
            browser.close()
        if demo.poll() is None:
            os.killpg(demo.pid, signal.SIGTERM)
            try:
                demo.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(demo.pid, signal.SIGKILL)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
