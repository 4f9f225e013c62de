"""The first start as a new user sees it, in English and in German: the welcome
note shows all of its text without a scroll bar, carries no spelling marks, and
names the place where the notes are really saved."""

import json
import os
import time
import unittest

from quillmote_e2e import Session, main

LANGUAGES = {
    "en": {"LANG": "C.UTF-8", "local": "on this computer", "cloud": "to Dropbox › Quillmote"},
    "de": {"LANG": "de_DE.UTF-8", "local": "auf diesem Computer",
           "cloud": "in Dropbox › Quillmote"},
}

# Far more lines than a note of 220 pixels shows, and a misspelt word: what the
# checks below must see when it is there.
OVERFULL = {"id": "2E4C6A8B-1D3F-4A5B-8C7D-9E0F1A2B3C4D",
            "text": "Teh list\n" + "\n".join(f"line {i}" for i in range(30)),
            "x": 200, "y": 400, "w": 240, "h": 220, "colorIndex": 0, "fontName": "System",
            "fontSize": 14}


def scroll_bar_columns(pixels, width, box):
    """Columns in box (x, y, w, h) holding a run of at least 20 pixels of one
    colour other than the note's: the scroll bar's handle. Text never makes
    such a run."""
    x0, y0, w, h = box
    at = lambda x, y: pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
    background = at(x0 + w - 1, y0 + h - 1)
    found = []
    for x in range(x0, x0 + w):
        run, previous = 0, None
        for y in range(y0, y0 + h):
            colour = at(x, y)
            run = run + 1 if colour == previous and colour != background else 1
            previous = colour
            if run >= 20:
                found.append(x)
                break
    return found


def is_red(r, g, b):
    """A pixel of a spelling mark, blended as thin marks are at this size into
    the yellow of the note: far more red than green. Black text blended into
    the yellow keeps the two close."""
    return r > 150 and r - g > 70 and r - b > 40


def red_pixels(pixels, width, box):
    x0, y0, w, h = box
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if is_red(*pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]))


class FirstStartTest(unittest.TestCase):
    def look(self, s):
        """The note's body on screen once it has settled and been checked:
        (its right-hand strip's scroll-bar columns, red pixels in it)."""
        win = s.wait_until(lambda: s.windows(), 15, "the note window")[0]
        s.wait_until(lambda: s.geometry(win)[3] > 100, 5, "the note's frame")
        x, y, w, h = s.geometry(win)
        body = (x + 2, y + 32, w - 4, h - 36)
        strip = (x + w - 14, y + 32, 12, h - 36)

        def settled():
            width, _, pixels = s.screenshot()
            return (scroll_bar_columns(pixels, width, strip), red_pixels(pixels, width, body))

        # The marks come a moment after the text; the same look twice is settled.
        last = [None]

        def same_twice():
            now = settled()
            done = now == last[0]
            last[0] = now
            return done and now

        def later():
            time.sleep(0.5)
            return same_twice()

        s.wait_until(later, 15, "the note painted and checked")
        return last[0]

    def first_start(self, language, cloud):
        table = LANGUAGES[language]
        with Session() as s:
            s.env["LANG"] = s.env["LC_ALL"] = table["LANG"]
            s.env["LANGUAGE"] = ""
            if cloud:
                folder = s._p("home", "Dropbox")
                os.makedirs(folder)
                s.env["QUILLMOTE_CLOUD_DIR"] = folder
            s.start()
            scroll_bar, red = self.look(s)
            s.stop_app()
            store = (os.path.join(folder, "Quillmote", "notes.json") if cloud else s.notes_path)
            with open(store) as f:
                notes = json.load(f)["notes"]
        self.assertEqual(len(notes), 1)
        self.assertEqual(scroll_bar, [], "a scroll bar in the welcome note")
        self.assertEqual(red, 0, "spelling marks in the welcome note")
        self.assertIn(table["cloud" if cloud else "local"], notes[0]["text"])
        self.assertNotIn("example", notes[0]["text"])

    def test_english_on_this_computer(self):
        self.first_start("en", cloud=False)

    def test_german_on_this_computer(self):
        self.first_start("de", cloud=False)

    def test_german_in_a_cloud_folder(self):
        self.first_start("de", cloud=True)

    def test_the_checks_see_a_scroll_bar_and_marks(self):
        if not os.path.exists("/usr/share/hunspell/en_US.dic"):
            self.skipTest("no en_US dictionary")
        with Session() as s:
            s.env["LANG"] = s.env["LC_ALL"] = "C.UTF-8"
            s.write_notes([OVERFULL])
            s.start()
            scroll_bar, red = self.look(s)
        self.assertNotEqual(scroll_bar, [])
        self.assertGreater(red, 0)


if __name__ == "__main__":
    main()
