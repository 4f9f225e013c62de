"""Misspelt words in a note get a red underline; correctly spelt ones do not."""

import os
import unittest

from quillmote_e2e import Session, main

NOTE = {"id": "0B7C5D1E-2A3F-4B6C-8D9E-0F1A2B3C4D5E", "text": "Teh quick brwn fox",
        "x": 200, "y": 300, "w": 520, "h": 200, "colorIndex": 0, "fontName": "System",
        "fontSize": 30}


def is_red(r, g, b):
    return r > 150 and g < 110 and b < 110 and r - g > 80


def is_ink(r, g, b):
    return r < 90 and g < 90 and b < 90


def columns(pixels, width, box, test):
    """The x of every column in box (x, y, w, h) with a pixel that passes test."""
    x0, y0, w, h = box
    found = set()
    for y in range(y0, y0 + h):
        row = (y * width + x0) * 3
        for x in range(w):
            r, g, b = pixels[row + 3 * x:row + 3 * x + 3]
            if test(r, g, b):
                found.add(x0 + x)
    return found


def runs(xs, gap):
    """Sorted columns grouped into (first, last) runs split at gaps wider than gap."""
    out = []
    for x in sorted(xs):
        if out and x - out[-1][1] <= gap:
            out[-1][1] = x
        else:
            out.append([x, x])
    return out


@unittest.skipUnless(os.path.exists("/usr/share/hunspell/en_US.dic"), "no en_US dictionary")
class SpellingTest(unittest.TestCase):
    def test_red_underline_under_the_misspelt_words_only(self):
        with Session() as s:
            s.write_notes([NOTE])
            s.env["LANG"] = s.env["LC_ALL"] = "C.UTF-8"
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the note window")[0]
            x, y, w, h = s.wait_until(lambda: s.geometry(win)[3] == 200 and s.geometry(win), 20,
                                      "the stored frame")
            # The first line of text, below the 30-pixel top bar.
            body = (x + 2, y + 32, w - 20, 70)

            def red():
                width, _, pixels = s.screenshot()
                return columns(pixels, width, body, is_red) and (width, pixels)

            width, pixels = s.wait_until(red, 10, "red marks")
            # Words: runs of dark columns; at this size a space is some 20 pixels wide,
            # the gaps between letters under 10.
            words = runs(columns(pixels, width, body, is_ink), gap=12)
            self.assertEqual(len(words), 4, words)
            marked = columns(pixels, width, body, is_red)

            def underlined(word):
                first, last = word
                inside = [c for c in marked if first <= c <= last]
                return len(inside) > (last - first) // 2

            self.assertEqual([underlined(word) for word in words], [True, False, True, False],
                             (words, runs(marked, gap=3)))


if __name__ == "__main__":
    main()
