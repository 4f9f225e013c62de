"""Notes of other sticky-notes programs come in through the real program: offered at
the first start, imported with their text, formatting, colour and frame, not doubled by
a second import from the command menu, and the other programs' files left untouched."""

import base64
import hashlib
import os
import shutil
import time
import unittest

from quillmote_e2e import Session, main

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "import")
PROGRAMS = ["xpad", "gnote", "tomboy", "knotes", "xfce4-notes", "mint-sticky", "gnome-sticky",
            "jorts"]
TITLE = "Import from Other Programs"
SCREEN_HEIGHT = 900

# program, a note's first line, a text it holds, its colour index, its frame in design
# coordinates (None: not stored by the program), folded, RTF words its rich text holds.
EXPECTED = [
    ("xpad", "Shopping", "milk", 0, (100, SCREEN_HEIGHT - 120 - 200, 260, 200), False, []),
    ("xpad", "Call Anna", "trip on Friday", 2, (700, SCREEN_HEIGHT - 400 - 300, 377, 300),
     False, []),
    ("xpad", "Old idea", "put away", 0, None, True, []),
    ("gnote", "Groceries", "apples", 0, None, False,
     [b"\\b", b"\\i", b"\\strike", b"\\cb", b"Menlo", b"HYPERLINK", b"\\ls"]),
    ("tomboy", "Trip", "passport", 0, (150, SCREEN_HEIGHT - 90 - 260, 320, 260), False,
     [b"\\b", b"\\i", b"Menlo"]),
    ("knotes", "Weekly plan", "bring the forms", 0, None, False,
     [b"\\b", b"\\i", b"\\ul", b"\\strike", b"HYPERLINK"]),
    ("knotes", "\u00c4pfel kaufen", "Gr\u00fcne und rote", 0, None, False, []),
    ("xfce4-notes", "Dentist Tuesday", "bring the card", 3,
     (40, SCREEN_HEIGHT - 500 - 430, 375, 430), False, []),
    ("xfce4-notes", "A tool that sorts", "by colour", 3, None, True, []),
    ("mint-sticky", "Errands", "post the letter", 2, (60, SCREEN_HEIGHT - 80 - 220, 250, 220),
     False, [b"\\b", b"\\i", b"Menlo"]),
    ("mint-sticky", "Ideas", "new one", 1, (400, SCREEN_HEIGHT - 300 - 180, 240, 180), False,
     [b"\\strike", b"\\cb", b"HYPERLINK"]),
    ("gnome-sticky", "Grocery list", "Caf\u00e9 tomorrow", 3, None, False,
     [b"\\b", b"\\i", b"\\ul", b"\\strike"]),
    ("gnome-sticky", "Closed note", "example.com", 1, None, True, [b"HYPERLINK"]),
    ("jorts", "Recipes to try", "Plum cake", 1, None, False, [b"\\b"]),
    ("jorts", "Commands", "git log", 6, None, False, [b"Menlo"]),
]
IMPORTED = 3 + 3 + 1 + 2 + 3 + 2 + 2 + 3


def place_fixtures(s):
    """Each program's store where it keeps it under the session's home and XDG folders."""
    targets = ((".local/share", s.env["XDG_DATA_HOME"]), (".config", s.env["XDG_CONFIG_HOME"]),
               (".var", os.path.join(s.env["HOME"], ".var")))
    for program in PROGRAMS:
        home = os.path.join(FIXTURES, program, "home")
        for rel, dest in targets:
            source = os.path.join(home, rel)
            if os.path.isdir(source):
                shutil.copytree(source, dest, dirs_exist_ok=True)


def hashes(s):
    """Every file and folder of the other programs' stores, with its content's hash: a
    file changed, added (a lock file) or removed shows."""
    roots = [os.path.join(s.env["XDG_CONFIG_HOME"], name) for name in ("xpad", "sticky", "xfce4")]
    roots += [os.path.join(s.env["XDG_DATA_HOME"], name) for name in ("gnote", "tomboy", "notes")]
    roots.append(os.path.join(s.env["HOME"], ".var"))
    found = {}
    for root in roots:
        for folder, dirs, files in os.walk(root):
            for name in dirs:
                found[os.path.join(folder, name)] = "dir"
            for name in files:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    found[path] = hashlib.sha256(f.read()).hexdigest()
    return found


def import_window(s):
    out = s.xdotool("search", "--onlyvisible", "--name", TITLE, check=False)
    ids = [int(w) for w in out.split()]
    return ids[0] if ids else None


def press_import(s, window):
    s.xdotool("windowactivate", "--sync", window, check=False)
    time.sleep(0.3)
    s.key("Return")


class ImportOthersTest(unittest.TestCase):
    def test_import_from_every_program(self):
        with Session(screen="1440x900x24") as s:
            place_fixtures(s)
            before = hashes(s)
            for program in ("xpad", "gnote", "tomboy", "akonotes", "notes/Ideas", "sticky",
                            "vixalien", "jorts"):
                self.assertTrue(any(program in path for path in before), program)

            s.start()
            window = s.wait_until(lambda: import_window(s), 20, "the import offer at first start")
            press_import(s, window)
            notes = s.wait_until(
                lambda: (n := s.read_notes()) and len(n) >= IMPORTED + 1 and n, 15,
                "the imported notes in notes.json")
            self.assertEqual(len(notes), IMPORTED + 1)  # and the welcome note

            for program, first, holds, colour, frame, folded, rtf in EXPECTED:
                with self.subTest(program=program, note=first):
                    match = [n for n in notes if n["text"].lstrip().startswith(first)]
                    self.assertEqual(len(match), 1, [n["text"][:30] for n in notes])
                    note = match[0]
                    self.assertIn(holds, note["text"])
                    self.assertEqual(note["colorIndex"], colour)
                    self.assertEqual(note.get("collapsed", False), folded)
                    if frame is not None:
                        self.assertEqual((note["x"], note["y"], note["w"], note["h"]), frame)
                    rich = base64.b64decode(note["rtfd"]) if "rtfd" in note else b""
                    for word in rtf:
                        self.assertIn(word, rich, word)

            # A second import, from the command menu: only a pad made since comes in,
            # nothing comes twice.
            xpad = os.path.join(s.env["XDG_CONFIG_HOME"], "xpad")
            with open(os.path.join(xpad, "content-NEW001"), "w") as f:
                f.write("Made after the first import\n")
            with open(os.path.join(xpad, "info-NEW002"), "w") as f:
                f.write("width 200\nheight 180\nx 300\ny 200\nhidden 0\ncontent content-NEW001\n")
            before = hashes(s)
            s.xdotool("windowactivate", "--sync", import_window(s), check=False)
            s.key("Escape")
            s.wait_until(lambda: import_window(s) is None, 5, "the import window closed")
            note_window = next(w for w in s.windows() if s.geometry(w)[3] > 100)
            s.xdotool("windowactivate", "--sync", note_window, check=False)
            time.sleep(0.3)
            x, y, w, _ = s.geometry(note_window)
            s.click(x + w // 2, y + 15, button=3)
            time.sleep(0.5)
            # About … Open at Login (16), Show in Taskbar, Show in Tray, Import Notes…,
            # Import from Other Programs…
            s.key(*["Down"] * 20, "Return")
            window = s.wait_until(lambda: import_window(s), 10, "the import window from the menu")
            press_import(s, window)
            time.sleep(1.5)
            s.stop_app()
            notes = s.read_notes()
            self.assertEqual(len(notes), IMPORTED + 2, [n["text"][:20] for n in notes])
            self.assertEqual(sum(n["text"].startswith("Made after") for n in notes), 1)

            self.assertEqual(hashes(s), before)


if __name__ == "__main__":
    main()
