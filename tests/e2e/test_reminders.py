"""Reminders fire on time: the note comes to the front unfolded, even while the notes
are hidden, and a desktop notification goes out over D-Bus. The test runs on a session
bus of its own (dbus-run-session) with a small notification server that records calls
and can answer with an action."""

import calendar
import datetime
import os
import subprocess
import sys
import threading
import time
import unittest

from quillmote_e2e import Session, main

try:
    from gi.repository import Gio, GLib
except ImportError:  # checked in setUpModule
    Gio = GLib = None

NOTE_ID = "2B1D7C3E-5A6F-4E8D-9C0B-1A2B3C4D5E6F"
ACTIONS = ["show", "Show", "snooze", "Snooze 10 Minutes", "done", "Done"]

SERVER_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""


class NotificationServer:
    """org.freedesktop.Notifications on the session bus, in a thread of its own."""

    def __init__(self):
        self.calls = []
        self._lock = threading.Lock()
        self._ready = threading.Event()
        threading.Thread(target=self._run, daemon=True).start()
        if not self._ready.wait(10):
            raise RuntimeError("the notification server did not get its name")

    def _run(self):
        context = GLib.MainContext.new()
        context.push_thread_default()
        self.conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(SERVER_XML).interfaces[0]
        self.conn.register_object("/org/freedesktop/Notifications", info, self._call)
        Gio.bus_own_name_on_connection(self.conn, "org.freedesktop.Notifications",
                                       Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: self._ready.set(), None)
        GLib.MainLoop.new(context, False).run()

    def _call(self, conn, sender, path, interface, method, params, invocation):
        if method == "Notify":
            _app, _replaces, _icon, summary, body, actions, _hints, _timeout = params.unpack()
            with self._lock:
                self.calls.append({"time": time.time(), "summary": summary, "body": body,
                                   "actions": list(actions)})
                nid = len(self.calls)
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "test", "1", "1.2")))
        else:
            invocation.return_value(None)

    def notified(self):
        with self._lock:
            return list(self.calls)

    def invoke(self, nid, key):
        self.conn.emit_signal(None, "/org/freedesktop/Notifications",
                              "org.freedesktop.Notifications", "ActionInvoked",
                              GLib.Variant("(us)", (nid, key)))


def local(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(seconds))


def note(reminder, collapsed=False):
    data = {"id": NOTE_ID, "text": "Pay the rent\nTransfer to the landlord", "x": 300, "y": 300,
            "w": 320, "h": 260, "colorIndex": 1, "fontName": "System", "fontSize": 14,
            "reminder": reminder}
    if collapsed:
        data.update(collapsed=True, h=30, expandedHeight=260)
    return data


def stored_reminder(s):
    notes = s.read_notes() or []
    return notes[0].get("reminder") if notes else None


def stacking_top(s):
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env=s.env,
                         capture_output=True, text=True, timeout=10).stdout
    ids = [int(w.strip(), 16) for w in out.split("#", 1)[-1].split(",") if w.strip()]
    return ids[-1] if ids else None


server = None


def setUpModule():
    global server
    if Gio is None:
        raise unittest.SkipTest("GLib's Python bindings (python3-gi) are missing")
    server = NotificationServer()


class RemindersTest(unittest.TestCase):
    def setUp(self):
        self.seen = len(server.notified())

    def new_calls(self):
        return server.notified()[self.seen:]

    def test_fires_on_a_hidden_folded_note_then_snoozes(self):
        with Session() as s:
            # Room for a slow start (a sanitizer build on a busy machine) before it is due.
            due = int(time.time()) + 20
            s.write_notes([note({"due": local(due), "zone": "UTC"}, collapsed=True)])
            s.start()
            s.wait_until(lambda: s.windows(), 15, "the note window")
            self.assertEqual(s.run("--hide").returncode, 0)
            s.wait_until(lambda: not s.windows(), 10, "the notes hidden")
            self.assertLess(time.time(), due - 1, "started and hidden before the reminder")

            s.wait_until(self.new_calls, 30, "the notification")
            calls = self.new_calls()
            self.assertEqual(len(calls), 1)
            # Never early. How late is printed: within a second on an idle machine (the
            # notification is sent after the note shows); the bound only says it came.
            late = calls[0]["time"] - due
            print(f"notification {late:+.3f} s after the reminder's time", file=sys.stderr)
            self.assertGreaterEqual(late, -0.05)
            self.assertLessEqual(late, 10.0)
            self.assertEqual(calls[0]["summary"], "Pay the rent")
            self.assertIn("Transfer to the landlord", calls[0]["body"])
            self.assertEqual(calls[0]["actions"], ACTIONS)

            win = s.wait_until(lambda: s.windows(), 5, "the note shown")[0]
            s.wait_until(lambda: s.geometry(win)[3] == 260, 10, "the note unfolded")
            s.wait_until(lambda: s.active_window() == win, 5, "the note active")
            self.assertEqual(stacking_top(s), win, "the note in front")
            fired = s.wait_until(lambda: (stored_reminder(s) or {}).get("done"), 10,
                                 "the firing saved")
            self.assertTrue(fired)

            nid = len(server.notified())
            server.invoke(nid, "snooze")
            snoozed = s.wait_until(lambda: (stored_reminder(s) or {}).get("snoozedUntil"), 10,
                                   "the snooze saved")
            until = calendar.timegm(time.strptime(snoozed, "%Y-%m-%dT%H:%M:%SZ"))
            self.assertAlmostEqual(until, calls[0]["time"] + 600, delta=15)
            time.sleep(1)
            self.assertEqual(len(self.new_calls()), 1, "a snooze does not fire at once")

    def test_due_while_stopped_fires_at_the_next_start_once(self):
        with Session() as s:
            due = int(time.time()) - 3600
            s.write_notes([note({"due": local(due), "zone": "UTC"})])
            s.start()
            s.wait_until(self.new_calls, 30, "the notification of the missed reminder")
            self.assertIn("Missed", self.new_calls()[0]["body"])
            s.wait_until(lambda: (stored_reminder(s) or {}).get("done"), 10, "the firing saved")
            s.stop_app()

            s.start()
            s.wait_until(lambda: s.windows(), 15, "the note window after the restart")
            time.sleep(3)
            self.assertEqual(len(self.new_calls()), 1, "fired once only")

    def test_daily_reminder_moves_to_the_next_day(self):
        with Session() as s:
            due = int(time.time()) + 6
            s.write_notes([note({"due": local(due), "repeat": "daily", "zone": "UTC"})])
            s.start()
            s.wait_until(self.new_calls, 30, "the notification")
            reminder = s.wait_until(
                lambda: (stored_reminder(s) or {}).get("due") != local(due) and
                stored_reminder(s), 10, "the next day saved")
            next_day = datetime.datetime.fromtimestamp(due) + datetime.timedelta(days=1)
            self.assertEqual(reminder["due"], next_day.strftime("%Y-%m-%dT%H:%M:%S"))
            self.assertEqual(reminder["repeat"], "daily")
            self.assertNotIn("done", reminder)


if __name__ == "__main__":
    # A session bus of the test's own: no notification reaches a real desktop.
    if not os.environ.get("QUILLMOTE_E2E_OWN_BUS"):
        os.environ["QUILLMOTE_E2E_OWN_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    main()
