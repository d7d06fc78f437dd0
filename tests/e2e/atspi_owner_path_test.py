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

import os
import sys

sys.dont_write_bytecode = True  # keeps the source folder clean of the shared module's cache
from velbrin_e2e import Harness, build_dir  # noqa: E402

h = Harness("velbrin-atspi-", ("velbrin.log", "platform.log", "agent.log"))


def main():
    build = build_dir(__doc__)
    env = h.desktop()
    platform, _ = h.start_sim(os.path.join(build, "sim/velbrin-platform-sim"), ["--port", "0"], "platform.log", env)
    agent, _ = h.start_sim(os.path.join(build, "sim/velbrin-agent-sim"),
                           ["--port", "0", "--scenario", "rented-month", "--time-factor", "0"], "agent.log", env)

    app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", VELBRIN_API=platform,
                   VELBRIN_UPDATE_FEED=platform + "/downloads/latest.json")
    velbrin = h.start([os.path.join(build, "src/app/velbrin"), "--web-origin", platform, "--agent-port",
                       agent.rsplit(":", 1)[1], "--host-root", h.host_root()], app_env, "velbrin.log")

    # This process reads the program as a screen reader would, on the same buses.
    reader = h.reader(env)

    def alive():
        if velbrin.poll() is not None:
            h.fail(f"velbrin ended with status {velbrin.returncode}")
        return reader.app()

    h.wait_for("velbrin on the accessibility bus", alive)

    # ---- bind: the QR code reads as its link; the phone scans and confirms
    link = reader.shown(platform + "/b/", prefix=True).name
    print("bind link:", link)
    h.control(platform, "session", {"action": "scan"})
    reader.shown("已扫码，请在手机上确认绑定。")
    h.control(platform, "session", {"action": "confirm"})

    # ---- sign
    reader.check("我已阅读并同意《机主协议》")
    reader.press("同意并继续")

    # ---- type: managed hosting, the one type open now
    reader.press("托管", prefix=True)
    reader.press("下一步：检查这台 Mac")

    # ---- conditions: met by the host; the payout account turns active on the platform
    reader.shown("托管条件")
    h.control(platform, "payout", {"status": "active"})
    reader.press("下一步：加入托管", what="“下一步：加入托管” to be enabled once every condition is met")

    # ---- confirm
    reader.check("我已备份需要的数据")
    reader.check("我知道加入后这台 Mac 只用来出租")
    reader.press("确认，用手机继续")

    # ---- hand-off: the phone takes over; it erases, then the Mac is managed
    reader.shown(platform + "/join/", prefix=True)
    h.control(platform, "join", {"action": "erase"})
    reader.press("打开抹掉设置")
    h.control(platform, "join", {"action": "managed"})

    # ---- managed: the tenant panel of the rented Mac, its lease card read aloud
    reader.shown("租期")
    texts = h.wait_for("the lease card's texts",
                     lambda: (lambda all: all if any(t.startswith("月卡") for t in all) else None)(reader.texts()))
    expected = ["租期", "使用中"]
    for t in expected:
        if t not in texts:
            h.fail(f"the lease card does not read “{t}”")
    if not any(t.startswith("剩余 ") for t in texts) or not any(t.startswith("月卡 · ") for t in texts):
        h.fail("the lease card reads no time left or no plan: " + ", ".join(texts))
    bar = reader.find("租期", ("progress bar",))
    if bar is None or bar.queryValue().currentValue <= 0:
        h.fail("the lease's progress bar is missing or empty")
    print("lease card:", " | ".join(t for t in texts if t in expected or t.startswith(("剩余", "月卡")) or t.endswith("到期")))
    print("PASS")


if __name__ == "__main__":
    h.run(main)
