#!/usr/bin/python3
"""A tracker on the session bus as the hub's "DDE Nova" client expects one.

It serves the application NFW32, topic NFW_DATA, item NFW_SERVER
(bus name net.koltvcom.dde.NFW32, object /NFW_DATA, interface
net.koltvcom.Dde1) and publishes a satellite's position as the hub reads it:

    AO-7 AZ:123.4 EL:+12.6

Feed it on its standard input, one position a line:

    AO-7 123.4 12.6        the satellite's name, azimuth and elevation
    =any text              the item's text exactly as written

Switch the hub's "DDE Nova" on (the antenna window's "Program" menu, or
[DDE Client] NOVA=1) and the rotator follows each line. Needs Python's GObject
bindings (Debian: python3-gi).
"""

import sys

from gi.repository import Gio, GLib

BUS_NAME = "net.koltvcom.dde.NFW32"
OBJECT_PATH = "/NFW_DATA"
INTERFACE = "net.koltvcom.Dde1"
ITEM = "NFW_SERVER"

INTROSPECTION = """
<node>
  <interface name="net.koltvcom.Dde1">
    <method name="Request">
      <arg name="item" type="s" direction="in"/>
      <arg name="text" type="s" direction="out"/>
    </method>
    <method name="Poke">
      <arg name="item" type="s" direction="in"/>
      <arg name="text" type="s" direction="in"/>
    </method>
    <method name="Execute">
      <arg name="command" type="s" direction="in"/>
    </method>
    <signal name="Changed">
      <arg name="item" type="s"/>
      <arg name="text" type="s"/>
    </signal>
  </interface>
</node>
"""


def nova_text(line):
    """The item's text for one input line; None when the line says nothing."""
    if line.startswith("="):
        return line[1:]
    fields = line.split()
    if len(fields) < 3:
        return None
    try:
        azimuth = float(fields[-2])
        elevation = float(fields[-1])
    except ValueError:
        return None
    name = " ".join(fields[:-2])
    # Every value ends with a blank: that is where the hub stops reading it.
    return "%s AZ:%.1f EL:%+.1f " % (name, azimuth % 360.0, elevation)


class Tracker:
    def __init__(self, loop):
        self.loop = loop
        self.connection = None
        self.text = ""

    def publish(self, text):
        self.text = text
        if self.connection is not None:
            self.connection.emit_signal(None, OBJECT_PATH, INTERFACE, "Changed",
                                        GLib.Variant("(ss)", (ITEM, text)))

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "Execute":
            invocation.return_value(None)
            return
        item = parameters.unpack()[0]
        if item != ITEM:
            invocation.return_dbus_error(INTERFACE + ".Error.UnknownItem", "no item " + item)
        elif method == "Request":
            invocation.return_value(GLib.Variant("(s)", (self.text,)))
        elif method == "Poke":
            text = parameters.unpack()[1]
            print("poked: " + text, file=sys.stderr, flush=True)
            invocation.return_value(None)
            self.publish(text)

    def on_bus(self, connection, name):
        self.connection = connection
        interface = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION).interfaces[0]
        connection.register_object(OBJECT_PATH, interface, self.on_call, None, None)

    def on_name(self, connection, name):
        print("ready: serving " + name, flush=True)

    def on_name_lost(self, connection, name):
        print("dde-tracker: " + name + " is not to be had (another tracker, or no session bus)",
              file=sys.stderr, flush=True)
        self.loop.quit()

    def on_input(self, channel, condition):
        line = sys.stdin.readline()
        if not line:
            self.loop.quit()
            return False
        text = nova_text(line.rstrip("\r\n"))
        if text is not None:
            self.publish(text)
            print("published: " + text, flush=True)
        return True


def main():
    loop = GLib.MainLoop()
    tracker = Tracker(loop)
    Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                     tracker.on_bus, tracker.on_name, tracker.on_name_lost)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, tracker.on_input)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
