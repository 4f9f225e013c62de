"""Find in Notes from the command line: the one note that holds the word comes to
the front, unfolded, with the word selected."""

import subprocess
import time
import unittest

from quillmote_e2e import Session, main

TARGET = "7D3E2C1B-0A9F-4E8D-B7C6-5A4B3C2D1E0F"


def notes():
    out = []
    for i in range(50):
        out.append({"id": f"00000000-0000-4000-8000-{i:012d}",
                    "text": f"Note number {i}\nnothing to see in here, hay and straw",
                    "x": 40 + 12 * (i % 20), "y": 200 + 8 * (i % 25), "w": 260, "h": 180,
                    "colorIndex": i % 6, "fontName": "System", "fontSize": 14})
    # Folded, and early in the list: behind the others when the program starts.
    out.insert(7, {"id": TARGET, "text": "Target note\nsomewhere in the hay a needle hides",
                   "x": 500, "y": 300, "w": 300, "h": 30, "collapsed": True,
                   "expandedHeight": 240, "colorIndex": 3, "fontName": "System",
                   "fontSize": 14})
    return out


class FindTest(unittest.TestCase):
    def test_find_from_the_command_line_reveals_the_note(self):
        with Session() as s:
            s.write_notes(notes())
            s.start()
            s.wait_until(lambda: len(s.windows()) == 51, 30, "51 note windows")
            target = int(s.wait_until(
                lambda: s.xdotool("search", "--name", "^Target note$", check=False).split(),
                5, "the target note's window")[0])
            self.assertEqual(s.geometry(target)[3], 30)

            done = s.run("--find", "needle")
            self.assertEqual(done.returncode, 0, done.stderr)
            finder = int(s.wait_until(
                lambda: s.xdotool("search", "--onlyvisible", "--name", "^Find in Notes$",
                                  check=False).split(), 20, "the search window")[0])
            s.wait_until(lambda: int(s.xdotool("getactivewindow") or 0) == finder, 20,
                         "the search window active")
            s.key("Return")

            s.wait_until(lambda: s.geometry(target)[3] == 240, 20, "the note unfolded")
            s.wait_until(lambda: int(s.xdotool("getactivewindow") or 0) == target, 20,
                         "the note active")
            stacking = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"],
                                      env=s.env, capture_output=True, text=True).stdout
            top = int(stacking.rsplit(",", 1)[-1].split("#")[-1].strip(), 16)
            self.assertEqual(top, target)
            self.assertNotIn(finder, [int(w) for w in s.windows()])

            # The word is selected: typing replaces it.
            s.type("pin")

            def target_text():
                found = [n for n in s.read_notes() or [] if n["id"] == TARGET]
                return found and found[0]["text"]

            s.wait_until(lambda: target_text() == "Target note\nsomewhere in the hay a pin hides",
                         5, "the typed word in place of the found one")
            self.assertFalse(next(n for n in s.read_notes() if n["id"] == TARGET)["collapsed"])


if __name__ == "__main__":
    main()
