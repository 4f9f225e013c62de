"""Where a note's window stays, read back from the window manager's own records
(xprop), and a locked note's text kept through typing, pasting and Ctrl+B."""

import base64
import json
import re
import subprocess
import time
import unittest

from quillmote_e2e import Session, main

ALL_DESKTOPS = 0xFFFFFFFF


def note(uuid, text, x, **extra):
    return {"id": uuid, "text": text, "x": x, "y": 500, "w": 260, "h": 200,
            "colorIndex": 0, "fontName": "System", "fontSize": 14, **extra}


PINNED = "00000000-0000-4000-8000-000000000001"
LOCKED = "00000000-0000-4000-8000-000000000002"
PLAIN = "00000000-0000-4000-8000-000000000003"


def stays(s, win):
    """(on every workspace, kept below, on top) as the window manager has them."""
    out = subprocess.run(["xprop", "-id", str(win), "_NET_WM_DESKTOP", "_NET_WM_STATE"],
                         env=s.env, capture_output=True, text=True, timeout=10).stdout
    desktop = re.search(r"_NET_WM_DESKTOP\(CARDINAL\) = (\d+)", out)
    state = out.split("_NET_WM_STATE(ATOM) =")[-1] if "_NET_WM_STATE(ATOM) =" in out else ""
    everywhere = (desktop is not None and int(desktop.group(1)) == ALL_DESKTOPS) or \
        "_NET_WM_STATE_STICKY" in state
    return everywhere, "_NET_WM_STATE_BELOW" in state, "_NET_WM_STATE_ABOVE" in state


def changed_elsewhere(n, **fields):
    """The note as another computer that had seen it would write it after changing fields."""
    n.update(fields)
    history = n.setdefault("history", {"changes": {}, "versions": {}})
    count = max(history["versions"].values(), default=0) + 1
    history["versions"]["e2e0000000000000"] = count
    for group in fields:
        history["changes"][group] = {"e2e0000000000000": count}


def stored(s, uuid):
    return next((n for n in (s.read_notes() or []) if n["id"] == uuid), None)


class NoteStaysTest(unittest.TestCase):
    def expect(self, s, title, wanted, what):
        s.wait_until(lambda: s.window_titled(title) is not None, 15, f"the note {title!r}")
        try:
            s.wait_until(lambda: stays(s, s.window_titled(title)) == wanted, 10, what)
        except AssertionError:
            self.fail(f"{what}: {title!r} has {stays(s, s.window_titled(title))}, "
                      f"not {wanted}")

    def test_window_hints_survive_hiding_restarts_and_outside_changes(self):
        with Session() as s:
            s.write_notes([
                note(PINNED, "Pinned", 100, allWorkspaces=True, windowLevel="below"),
                note(LOCKED, "Locked words", 420, textLocked=True, windowLevel="above"),
                note(PLAIN, "Plain", 740),
            ])
            s.start()
            for round_ in ("at start", "after hiding and showing", "after a restart"):
                self.expect(s, "Pinned", (True, True, False), f"pinned note {round_}")
                self.expect(s, "Locked words", (False, False, True), f"on-top note {round_}")
                self.expect(s, "Plain", (False, False, False), f"plain note {round_}")
                if round_ == "at start":
                    self.assertEqual(s.run("--hide").returncode, 0)
                    s.wait_until(lambda: s.window_titled("Pinned") is None, 10, "hidden notes")
                    self.assertEqual(s.run("--show").returncode, 0)
                elif round_ == "after hiding and showing":
                    s.stop_app()
                    s.start()

            # Bring Notes to Front brings up the note kept below too, until another
            # program is in use again.
            self.assertEqual(s.run("--bring-to-front").returncode, 0)
            self.expect(s, "Pinned", (True, False, False), "pinned note brought to front")
            other = subprocess.Popen(["xmessage", "-geometry", "+900+60", "another program"],
                                     env=s.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            try:
                win = s.wait_until(lambda: s.xdotool("search", "--onlyvisible", "--class",
                                                     "Xmessage", check=False).split(), 10,
                                   "the other program's window")[0]
                s.xdotool("windowactivate", "--sync", win, check=False)
                self.expect(s, "Pinned", (True, True, False), "pinned note back below")
            finally:
                other.kill()
                other.wait()

            # A change written by another computer shows without a restart.
            notes = s.read_notes()
            for n in notes:
                if n["id"] == PLAIN:
                    changed_elsewhere(n, windowLevel="below", allWorkspaces=True)
                if n["id"] == PINNED:
                    changed_elsewhere(n, windowLevel="normal", allWorkspaces=False)
            s.write_notes(notes)
            self.expect(s, "Plain", (True, True, False), "plain note changed elsewhere")
            self.expect(s, "Pinned", (False, False, False), "pinned note changed elsewhere")

    def test_locked_text_takes_no_typing_paste_or_bold(self):
        with Session() as s:
            s.write_notes([note(LOCKED, "Locked words", 200, textLocked=True),
                           note(PLAIN, "Plain", 600)])
            s.start()
            win = s.wait_until(lambda: s.window_titled("Locked words"), 15, "the locked note")
            subprocess.run(["xclip", "-selection", "clipboard"], input=b"pasted", env=s.env,
                           timeout=10, check=False)
            s.click_into_text(win)
            s.type(" typed")
            s.key("ctrl+v")
            s.key("ctrl+a")
            s.key("ctrl+c")  # selecting and copying still work
            copied = s.wait_until(lambda: subprocess.run(
                ["xclip", "-o", "-selection", "clipboard"], env=s.env, capture_output=True,
                timeout=10).stdout == b"Locked words", 5, "the locked words copied")
            self.assertTrue(copied)
            s.key("ctrl+b")
            s.key("BackSpace")
            # A real change elsewhere makes the program save.
            s.click_into_text(s.window_titled("Plain"))
            s.type(" edited")
            s.wait_until(lambda: (stored(s, PLAIN) or {}).get("text") == "Plain edited", 20,
                         "the other note saved")
            time.sleep(0.5)
            locked = stored(s, LOCKED)
            self.assertEqual(locked["text"], "Locked words")
            self.assertIs(locked.get("textLocked"), True)
            rich = base64.b64decode(locked.get("rtfd", "")) if locked.get("rtfd") else b""
            self.assertIsNone(re.search(rb"\\b(?![a-z])", rich), "bold in the locked note")
            s.stop_app()
            self.assertEqual(stored(s, LOCKED)["text"], "Locked words")


if __name__ == "__main__":
    main()
