#!/usr/bin/python3
"""tray_faults_test.py BUILD_DIR

The real program, in its tray mode, held through faults of the parties it
depends on. velbrin runs on a virtual display with a private session bus and
the AT-SPI bus, with a scratch home whose data folder holds the credential of
a device the platform simulator knows as managed; the agent simulator plays a
rented month. One scenario after another injects a fault and checks that the
program recovers on its next poll, as seen in what the panel reads aloud
(AT-SPI), in what the simulators were asked (their request logs) and on disk
(the credential file):

  notifications  no notification service at first; once one is started, a
                 violation the agent records reaches it
  agent killed   the agent killed while it holds a status request, then
                 started again on the same port
  agent faults   slow past every time-out, 500 with a valid body (taken as
                 it is), garbage, half a body, an array
  platform       the device record answered with 503 and with a proxy's HTML
                 page (the credential stays), then with 401 (the one answer
                 that removes it: the panel falls back to binding)
  read-only      the data folder cannot be written when the phone confirms a
                 new binding: the page says it failed, nothing is left behind
  re-binding     the folder writable again, the bind-status poll answered 503,
                 HTML and 401 while the phone has already confirmed: the
                 binding goes through, and the rented Mac's panel is back

The clock jumping forward (a suspended laptop) stays in the in-process tests
on virtual time (tests/tenant): a real jump of the wall clock is not ours to
make here.

Every wait polls with a time-out, never a fixed sleep; every process runs in
its own process group and is ended on any exit. A failure names the scenario
and prints what the screen reader saw and the end of each log.
"""

import base64
import hashlib
import json
import os
import signal
import stat
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keeps the source folder clean of the shared module's cache
from velbrin_e2e import TIMEOUT, Harness, build_dir  # noqa: E402

h = Harness("velbrin-faults-", ("velbrin.log", "platform.log", "agent.log", "notifications.log"))

SERIAL = "C02FAULTS7Q1"
LEASE = ("租期", "使用中")  # the lease card of a rented Mac
AGENT_DOWN = "连不上这台 Mac 上的 velbrin 后台服务，租期和环境暂时看不到。"
BIND_FAILED = "连不上 velbrin 服务器"
POLL = 5  # the tenant panel asks the agent every 5 seconds
NOBODY = 65534


class Log:
    """A simulator's or service's log file, read from a mark on."""

    def __init__(self, path):
        self.path = path
        self.at = 0

    def mark(self):
        self.at = os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def lines(self):
        try:
            with open(self.path, errors="replace") as f:
                f.seek(self.at)
                return f.read().splitlines()
        except OSError:
            return []

    def count(self, line):
        return sum(1 for l in self.lines() if l == line)


def new_secret():
    return base64.urlsafe_b64encode(os.urandom(32)).decode().rstrip("=")


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def main():
    build = build_dir(__doc__)
    env = h.desktop()

    # ---- the rented Mac: its credential on disk, the platform knows it as managed
    secret = new_secret()
    folder = os.path.join(env["XDG_DATA_HOME"], "Velbrin")
    credential = os.path.join(folder, "device-credential")
    os.makedirs(folder, mode=0o700)
    with open(os.open(credential, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        f.write(secret)
    seed = {"devices": [{"secret": secret, "hostStatus": "managed", "ownerType": "managed", "serial": SERIAL}]}
    platform, _ = h.start_sim(os.path.join(build, "sim/velbrin-platform-sim"),
                              ["--port", "0", "--seed", json.dumps(seed)], "platform.log", env)
    agent_binary = os.path.join(build, "sim/velbrin-agent-sim")
    agent_args = ["--scenario", "rented-month", "--time-factor", "0"]
    agent, agent_process = h.start_sim(agent_binary, ["--port", "0", *agent_args], "agent.log", env)
    agent_port = agent.rsplit(":", 1)[1]

    # A violation the program first sees while no notification service runs.
    h.control(agent, "violation", {"kind": "lan_tampered", "tier": "light", "id": "v-before-service"})

    # As root, permissions bind the program only without the capabilities
    # that pass over them; it keeps its own user and so its buses.
    command = [os.path.join(build, "src/app/velbrin"), "--web-origin", platform, "--agent-port", agent_port,
               "--host-root", h.host_root(serial=SERIAL)]
    held_back = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner,-chown", "--"]
    as_root = os.geteuid() == 0 and subprocess.run([*held_back, "true"], capture_output=True).returncode == 0
    if as_root:
        command = [*held_back, *command]
    app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", VELBRIN_API=platform,
                   VELBRIN_UPDATE_FEED=platform + "/downloads/latest.json")
    velbrin = h.start(command, app_env, "velbrin.log")
    reader = h.reader(env)
    agent_log = Log(h.path("agent.log"))

    def alive():
        if velbrin.poll() is not None:
            h.fail(f"velbrin ended with status {velbrin.returncode}")
        return True

    def texts():
        alive()
        return reader.texts()

    def lease_shown():
        t = texts()
        return all(x in t for x in LEASE) and AGENT_DOWN not in t

    def agent_down_shown():
        return AGENT_DOWN in texts()

    def credential_intact(after):
        if read_text(credential) != secret:
            h.fail(f"the credential changed after {after}: {read_text(credential)!r}")
        return True

    def status_requests():
        return [e for e in h.control(agent, "requests") if e.get("path") == "status"]

    def platform_calls(path):
        return [e for e in h.control(platform, "requests") if e.get("path") == path]

    def bind_link():
        a = reader.find(platform + "/b/", None, True)
        return a.name if a is not None else None

    def recover(fault):
        """Clears the agent's fault; the lease is back by the next poll."""
        cleared = time.monotonic()
        h.control(agent, "misbehave", {"mode": "none"})
        before = len(status_requests())  # counted after: a poll that got the fault never counts
        seen_at = [0]

        def back():
            # The polls counted before the panel is read: the screen reader's
            # own time does not count against the program.
            seen_at[0] = len(status_requests()) - before
            return lease_shown()

        h.wait_for(f"the lease card after “{fault}” ended", back)
        print(f"  recovered from {fault} in {time.monotonic() - cleared:.1f} s, by poll {seen_at[0]} after")
        if seen_at[0] > 1:
            h.fail(f"the lease card came back only {seen_at[0]} polls after “{fault}” ended")
        credential_intact(f"the agent's {fault}")

    h.begin("start")
    h.wait_for("velbrin on the accessibility bus", lambda: alive() and reader.app())
    h.wait_for("the rented Mac's lease card", lease_shown)
    print("start: the tenant panel reads its lease")

    # ---- notifications: none at first (the lease read means the violation
    # recorded before the start was seen), then a service
    h.begin("notifications")
    notices = h.path("notices.jsonl")
    service = h.start(["/usr/bin/python3", os.path.join(os.path.dirname(__file__), "notification_service.py"),
                       notices], env, "notifications.log")
    h.wait_for("the notification service", lambda: service.poll() is None and
               "ready" in (read_text(h.path("notifications.log")) or ""))
    h.control(agent, "violation", {"kind": "cap_removed", "tier": "light", "id": "v-after-service"})

    def posted():
        return [json.loads(l) for l in (read_text(notices) or "").splitlines() if l.strip()]

    shown = h.wait_for("the violation's notice at the service",
                       lambda: [n for n in posted() if n["title"] == "限速被撤掉，已自动恢复"])
    if shown[0]["body"] != "反复被撤会暂停这一单、人工核对。" or shown[0]["app"] != "velbrin":
        h.fail(f"the notice reads {shown[0]}")
    print("notifications: the violation recorded after the service started reached it")

    # ---- the agent killed while it holds a status request, then back on the same port
    h.begin("agent killed mid-poll")
    h.control(agent, "misbehave", {"mode": "slow", "seconds": 60, "paths": ["status"]})
    held = len(status_requests())
    h.wait_for("a status request the agent holds", lambda: len(status_requests()) > held)
    os.killpg(agent_process.pid, signal.SIGKILL)
    h.end(agent_process)
    h.wait_for("the panel to say the agent cannot be reached", agent_down_shown, timeout=TIMEOUT + POLL)
    agent_log.mark()
    again, agent_process = h.start_sim(agent_binary, ["--port", agent_port, *agent_args], "agent.log", env)
    if again != agent:
        h.fail(f"the agent came back at {again}, not {agent}")
    h.wait_for("the lease card once the agent is back", lease_shown)
    print("agent killed mid-poll: the panel said so, and read the lease again once the agent was back")

    # ---- the agent misbehaving: each fault, then recovery on the next poll
    for mode, body in (("slow", {"seconds": 45}), ("error500", {}), ("garbage", {}), ("close", {}), ("array", {})):
        h.begin(f"agent {mode}")
        agent_log.mark()
        h.control(agent, "misbehave", {"mode": mode, **body})
        if mode == "error500":
            # A 500 whose body is a valid status document is the status: the
            # lease stays. Two such answers: the first one was taken by then.
            h.wait_for("two status answers with 500", lambda: agent_log.count("GET /status 500") >= 2)
            if not lease_shown():
                h.fail("a 500 answer with a valid status document did not keep the lease card")
            print("agent error500: the valid body of a 500 answer kept the lease card")
        else:
            h.wait_for(f"the panel to say the agent cannot be reached ({mode})", agent_down_shown,
                       timeout=TIMEOUT + POLL)
            print(f"agent {mode}: the panel said the agent cannot be reached")
        recover(mode)

    # ---- the platform: 503 and an HTML page leave the binding alone; 401 ends it.
    # Each refresh asks for the device record once, so when the platform has
    # answered the next one, the refresh that got the fault is over.
    me = "/api/device/devices/me"
    h.begin("platform 503, then an HTML page")
    for status, html in ((503, False), (200, True)):
        h.control(platform, "fail", {"method": "GET", "path": me, "status": status, "html": html})
    for name, rules_left in (("503", 1), ("an HTML page", 0)):
        h.wait_for(f"the device record answered with {name}",
                   lambda: len(h.control(platform, "")["failRules"]) <= rules_left)
        after = len(platform_calls(me))
        h.wait_for(f"the refresh after the one answered with {name}",
                   lambda: credential_intact(name) and len(platform_calls(me)) > after)
        if not lease_shown():
            h.fail(f"the tenant panel went away after the device record was answered with {name}")
        print(f"platform {name}: the credential and the tenant panel stayed")

    h.begin("platform 401")
    sessions = len(platform_calls("/api/device/bind-sessions"))
    h.control(platform, "fail", {"method": "GET", "path": me, "status": 401})
    h.wait_for("the credential to be removed", lambda: not os.path.exists(credential))
    first_link = h.wait_for("the bind page's link", bind_link)
    if len(platform_calls("/api/device/bind-sessions")) <= sessions:
        h.fail("the bind page shows a link but no bind session was made")
    print("platform 401: the credential was removed and the bind page offers", first_link)

    # ---- the data folder cannot be written when the phone confirms
    h.begin("read-only data folder")
    if as_root:
        # Handed to another owner and read-only: the program can neither
        # write in it nor take its permissions back.
        os.chown(folder, NOBODY, NOBODY)
        os.chmod(folder, 0o555)
        h.control(platform, "session", {"action": "scan"})
        h.control(platform, "session", {"action": "confirm"})
        reader.shown(BIND_FAILED)
        if os.listdir(folder):
            h.fail(f"the failed save left {os.listdir(folder)} in the data folder")
        if lease_shown():
            h.fail("the binding counts as made though its credential could not be stored")
        os.chown(folder, 0, 0)
        os.chmod(folder, 0o700)
        print("read-only data folder: the bind page says it failed, nothing was written")
        reader.press("重试")
        h.wait_for("a new bind link", lambda: bind_link() not in (None, first_link))
    else:
        # A user owns the folder and may always make it writable again; only
        # root can hand it to another owner, and keep the program from passing over that.
        print("read-only data folder: skipped, it needs root and setpriv to hand the folder to another owner")

    # ---- the bind-status poll failing while the phone has confirmed
    h.begin("re-binding through failing polls")
    code = h.control(platform, "")["sessions"][-1]["code"]
    poll_path = f"/api/device/bind-sessions/{code}/status"
    for status, html in ((503, False), (200, True), (401, False)):
        h.control(platform, "fail", {"method": "GET", "path": poll_path, "status": status, "html": html})
    h.control(platform, "session", {"action": "scan"})
    h.control(platform, "session", {"action": "confirm"})
    h.wait_for("the three failing polls", lambda: not h.control(platform, "")["failRules"])
    saved = h.wait_for("the new credential on disk", lambda: read_text(credential))
    devices = h.control(platform, "")["devices"]
    if hashlib.sha256(saved.encode()).hexdigest() not in [d["secretHash"] for d in devices]:
        h.fail("the stored credential is not the one the platform bound")
    mode = stat.S_IMODE(os.stat(credential).st_mode)
    if mode != 0o600 or os.listdir(folder) != ["device-credential"]:
        h.fail(f"the data folder holds {os.listdir(folder)}, the credential with mode {oct(mode)}")
    h.wait_for("the rented Mac's lease card after binding again", lease_shown)
    print("re-binding: three failing polls later the credential was stored and the lease card is back")
    h.begin("")
    print("PASS")


if __name__ == "__main__":
    h.run(main)
