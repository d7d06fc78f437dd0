#!/usr/bin/python3
"""notification_service.py LOG

A stand-in for the desktop's notification service (org.freedesktop.Notifications)
on the session bus named by DBUS_SESSION_BUS_ADDRESS. Each Notify call is shown
nowhere and appended to LOG as one JSON line {"app", "replaces", "title", "body",
"hints"}; it answers with a fresh id. Prints "ready" once it owns the name, and
runs until it is ended.
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>
"""


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    log = open(sys.argv[1], "a", buffering=1)
    counter = [0]
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def on_call(_conn, _sender, _path, _iface, method, params, invocation):
        if method == "Notify":
            app, replaces, _icon, title, body, _actions, hints, _timeout = params.unpack()
            counter[0] += 1
            log.write(json.dumps({"app": app, "replaces": replaces, "title": title, "body": body,
                                  "hints": sorted(hints)}, ensure_ascii=False) + "\n")
            invocation.return_value(GLib.Variant("(u)", (replaces or counter[0],)))
        elif method == "CloseNotification":
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        else:
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "velbrin tests", "1", "1.2")))

    def on_bus(conn, _name):
        conn.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)

    def on_name(_conn, _name):
        print("ready", flush=True)

    def on_lost(_conn, _name):
        print("lost the name org.freedesktop.Notifications", file=sys.stderr, flush=True)
        sys.exit(1)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_bus,
                     on_name, on_lost)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
