"""What a screen reader finds through AT-SPI: the real program with two notes,
one of them folded, on a private session bus with its own accessibility bus.

Walks the accessible tree with pyatspi, as Orca does: the roles and names of the
note windows and their top bars, the text size before and after pressing
"Larger text" through the action interface, a checkable row of the command menu
and a submenu row, the folded note's state, and that pressing "More" through the
action interface answers (a menu opened inside the call would hold the answer
until the menu closes).
"""

import os
import shutil
import subprocess
import time
import unittest

from quillmote_e2e import Session, main

OPEN = {"id": "5A1D7C3E-0B2F-4E6A-9C8D-7E6F5A4B3C21", "text": "Shopping list\nbread, milk",
        "x": 120, "y": 300, "w": 300, "h": 220, "colorIndex": 0, "fontName": "System",
        "fontSize": 14}
FOLDED = {"id": "5A1D7C3E-0B2F-4E6A-9C8D-7E6F5A4B3C22", "text": "Ideas\nfold me",
          "x": 520, "y": 400, "w": 300, "h": 30, "collapsed": True, "expandedHeight": 200,
          "colorIndex": 3, "fontName": "System", "fontSize": 14}

# Pressing More must answer long before D-Bus's own 25-second timeout; this only
# tells an answer from a hang, whatever the machine's load.
ANSWERS_NOT_HANGS_S = 5.0

TOP_BAR_BUTTONS = ["Color", "Font (whole note)", "Smaller text", "Larger text", "More",
                   "Delete note"]


def missing_tools():
    """Why AT-SPI cannot run here, or None."""
    for tool in ("dbus-daemon", "Xvfb", "openbox", "xdotool"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi2-core is not installed"
    try:
        import gi  # noqa: F401
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401  (only the module's presence here)
    except (ImportError, ValueError) as error:
        return f"pyatspi cannot be imported ({error})"
    return None


def walk(node, depth=0, limit=12):
    """Every accessible below node (node included), depth first."""
    yield node
    if depth >= limit:
        return
    try:
        count = node.childCount
    except Exception:  # a node gone meanwhile
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1, limit)


def checkable(row):
    """A row a screen reader announces as one that can be checked, off or on."""
    import pyatspi
    return (row.getRole() in (pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_CHECK_BOX) or
            row.getState().contains(pyatspi.STATE_CHECKABLE))


def opens_submenu(row):
    """A row a screen reader announces as having a popup: by its role, its state
    or, where the bridge passes neither on, its description."""
    import pyatspi
    return (row.getRole() == pyatspi.ROLE_MENU or
            row.getState().contains(pyatspi.STATE_HAS_POPUP) or
            row.description == "Opens a submenu.")


class AtspiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = missing_tools()
        if reason:
            raise unittest.SkipTest(reason)

    def start_bus(self, s):
        """A private session bus for the program and for pyatspi; the
        accessibility bus is started on it by D-Bus activation."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=s.env,
                               text=True)
        s.procs.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise unittest.SkipTest("dbus-daemon gave no session bus address")
        s.env["DBUS_SESSION_BUS_ADDRESS"] = address
        s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        s.env["QT_ACCESSIBILITY"] = "1"
        s.env["LANG"] = s.env["LC_ALL"] = "C.UTF-8"
        # pyatspi reads these when it first connects, in this process.
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY"):
            os.environ[name] = s.env[name]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def find_app(self, s):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)

        def app():
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name.lower() == "quillmote":
                    return child
            return None

        return s.wait_until(app, 20, "the program on the accessibility bus")

    def test_tree_values_states_and_actions(self):
        import pyatspi
        with Session() as s:
            self.start_bus(s)
            s.write_notes([OPEN, FOLDED])
            s.start()
            s.wait_until(lambda: len(s.windows()) == 2, 20, "both note windows")
            app = self.find_app(s)
            focus = FocusLog()

            def windows():
                found = {}
                for i in range(app.childCount):
                    child = app.getChildAtIndex(i)
                    if child is not None and child.getRole() in (pyatspi.ROLE_WINDOW,
                                                                  pyatspi.ROLE_FRAME):
                        found[child.name] = child
                return len(found) == 2 and found

            notes = s.wait_until(windows, 10, "two note windows with their titles")
            self.assertEqual(set(notes), {"Shopping list", "Ideas"})

            # Folding is a state of the window: expandable, and which way.
            open_states = notes["Shopping list"].getState()
            folded_states = notes["Ideas"].getState()
            for state_set in (open_states, folded_states):
                self.assertTrue(state_set.contains(pyatspi.STATE_EXPANDABLE))
            self.assertTrue(open_states.contains(pyatspi.STATE_EXPANDED))
            self.assertFalse(open_states.contains(pyatspi.STATE_COLLAPSED))
            self.assertTrue(folded_states.contains(pyatspi.STATE_COLLAPSED))
            self.assertFalse(folded_states.contains(pyatspi.STATE_EXPANDED))

            def named(root, name, role=None):
                for node in walk(root):
                    if node.name == name and (role is None or node.getRole() == role):
                        return node
                return None

            note = notes["Shopping list"]
            for name in TOP_BAR_BUTTONS:
                button = s.wait_until(lambda: named(note, name, pyatspi.ROLE_PUSH_BUTTON), 10,
                                      f"the {name!r} button")
                self.assertTrue(button.description, name)
            text = named(note, "Note text")
            self.assertIsNotNone(text)
            self.assertIn(text.getRole(), (pyatspi.ROLE_TEXT, pyatspi.ROLE_PARAGRAPH,
                                           pyatspi.ROLE_DOCUMENT_TEXT))

            # The text size is a value, and pressing Larger text changes it.
            size = named(note, "Text size")
            self.assertIsNotNone(size)
            self.assertEqual(size.queryValue().currentValue, 14)
            larger = named(note, "Larger text", pyatspi.ROLE_PUSH_BUTTON)
            larger.queryAction().doAction(0)
            s.wait_until(lambda: size.queryValue().currentValue == 15, 5, "the size 15")
            # ... and says so: a screen reader hears of the new value.
            s.wait_until(lambda: focus.pump() or "Text size" in focus.values, 5,
                         "the size's change announced")

            # Pressing More answers; the menu then opens, named after its button,
            # and its checkable row says so while unchecked.
            more = named(note, "More", pyatspi.ROLE_PUSH_BUTTON)
            started = time.monotonic()
            more.queryAction().doAction(0)
            answered = time.monotonic() - started
            self.assertLess(answered, ANSWERS_NOT_HANGS_S,
                            "pressing More answers rather than waiting for the menu to close")

            # Menus are not children of the program in the tree: a screen reader
            # meets them through the focus, on their active row.
            s.key("Down")
            menu = self.menu_in_focus(s, focus)
            self.assertEqual(menu.name, "More")
            translucent = self.row(menu, "Translucent")
            self.assertTrue(checkable(translucent))
            self.assertFalse(translucent.getState().contains(pyatspi.STATE_CHECKED))
            bold = self.row(menu, "Bold")
            self.assertFalse(checkable(bold))
            s.key("Escape")

            # The command menu from a right-click on the top bar: checkable rows
            # and rows that open a submenu.
            win = int(s.xdotool("search", "--name", "^Shopping list$").split()[0])
            x, y, w, _ = s.geometry(win)
            focus.rows.clear()
            s.click(x + w // 2, y + 15, button=3)
            s.wait_until(lambda: len(s.windows()) == 3, 5, "the command menu")
            s.key("Down")
            menu = self.menu_in_focus(s, focus)
            on_top = self.row(menu, "Always on Top")
            self.assertTrue(checkable(on_top))
            self.assertFalse(on_top.getState().contains(pyatspi.STATE_CHECKED))
            for title in ("Arrange Notes", "Spelling", "Grid"):
                self.assertTrue(opens_submenu(self.row(menu, title)), title)
            self.assertFalse(opens_submenu(on_top))
            s.key("Escape")

    @staticmethod
    def menu_in_focus(s, focus):
        row = s.wait_until(focus.menu_row, 10, "a menu row in focus")
        return row.parent

    def row(self, menu, title):
        for i in range(menu.childCount):
            child = menu.getChildAtIndex(i)
            if child is not None and child.name == title:
                return child
        self.fail(f"no row {title!r} in the menu {menu.name!r}")


class FocusLog:
    """The menu rows that took the focus and the objects whose value changed, as
    AT-SPI reports them to a screen reader."""

    def __init__(self):
        import pyatspi
        self.rows = []
        self.values = []
        pyatspi.Registry.registerEventListener(self._focused, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self._value,
                                               "object:property-change:accessible-value")

    def _value(self, event):
        self.values.append(event.source.name)

    def pump(self):
        """Hands on the events that arrived; nothing to say itself."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return False

    def _focused(self, event):
        import pyatspi
        if event.detail1 and event.source.getRole() in (pyatspi.ROLE_MENU_ITEM,
                                                         pyatspi.ROLE_CHECK_BOX):
            self.rows.append(event.source)

    def menu_row(self):
        self.pump()
        return self.rows[-1] if self.rows else None


if __name__ == "__main__":
    main()
