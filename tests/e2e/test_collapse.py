"""A double-click on a note's top bar folds it to the bar and back."""

import time
import unittest

from quillmote_e2e import Session, main

NOTE = {"id": "6F1C1C4E-8C1E-4B7A-9E7E-3B8E0F2D6A10", "text": "fold me", "x": 300, "y": 300,
        "w": 400, "h": 260, "colorIndex": 2, "fontName": "System", "fontSize": 14}


class CollapseTest(unittest.TestCase):
    def test_double_click_folds_and_unfolds(self):
        with Session() as s:
            s.write_notes([NOTE])
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the note window")[0]
            x, y, w, h = s.wait_until(lambda: s.geometry(win)[3] == 260 and s.geometry(win), 20,
                                      "the stored height")
            top = y
            bar = (x + w // 2, y + 15)  # the middle of the top bar, between the button rows

            s.click(*bar, repeat=2)
            s.wait_until(lambda: s.geometry(win)[3] == 30, 20, "the folded height")
            self.assertEqual(s.geometry(win)[1], top, "the top edge stays")
            note = s.wait_until(lambda: (s.read_notes() or [{}])[0].get("collapsed") is True
                                and s.read_notes()[0], 20, "collapsed in notes.json")
            self.assertEqual(note["h"], 30)
            self.assertEqual(note["expandedHeight"], 260)

            time.sleep(0.6)  # beyond the toggle debounce
            s.click(*bar, repeat=2)
            s.wait_until(lambda: s.geometry(win)[3] == 260, 20, "the old height")
            note = s.wait_until(lambda: (s.read_notes() or [{}])[0].get("collapsed") is False
                                and s.read_notes()[0], 20, "expanded in notes.json")
            self.assertEqual(note["h"], 260)
            self.assertEqual(note["y"] + note["h"], NOTE["y"] + NOTE["h"])


if __name__ == "__main__":
    main()
