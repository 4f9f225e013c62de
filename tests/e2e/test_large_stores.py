"""A huge note, a huge line and thousands of notes: the program answers a second start at once
while it lays out text or makes windows, and a quit meanwhile keeps every note."""

import time
import unittest

from quillmote_e2e import Session, main


def note(i, text):
    return {"id": f"00000000-0000-4000-8000-{i:012d}", "text": text,
            "x": 40 + 6 * (i % 50), "y": 200 + 5 * (i % 40), "w": 260, "h": 200,
            "colorIndex": i % 6, "fontName": "System", "fontSize": 14}


def kept(n):
    return {k: n.get(k) for k in ("id", "text", "x", "y", "w", "h", "colorIndex")}


class LargeStoreTest(unittest.TestCase):
    def answers_show(self, s):
        # Answers and does not hang; how fast is for bench/ to say.
        done = s.run("--show", timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_huge_text_starts_answering(self):
        # About 10 MB of wrapped paragraphs with misspelt words in each: marking
        # one far down once made Qt lay out the whole note again, for minutes.
        words = "the quick brwn fox jumps over a lazy dgo and then some more".split()
        paragraph = " ".join(words[i % len(words)] for i in range(80))
        texts = {
            "a line of 300,000 characters": "x" * 300_000,
            "10 MB of paragraphs": "\n".join([paragraph] * (10_000_000 // len(paragraph))),
        }
        for name, text in texts.items():
            with self.subTest(name), Session() as s:
                notes = [note(0, text), note(1, "a small note beside it")]
                s.write_notes(notes)
                s.start()
                s.wait_until(lambda: s.windows(), 30, "a note window")
                for _ in range(3):
                    self.answers_show(s)
                    time.sleep(0.5)
                # Ends by itself when asked (a loaded machine may take its time).
                s.stop_app(timeout=120)
                self.assertEqual(s.app.returncode, 0)
                self.assertEqual([kept(n) for n in s.read_notes()], [kept(n) for n in notes])

    def test_quit_while_windows_are_made_keeps_every_note(self):
        with Session() as s:
            notes = [note(i, f"note {i}\nsome words in it") for i in range(2000)]
            s.write_notes(notes)
            s.start()
            s.wait_until(lambda: s.windows(), 30, "the first note windows")
            shown = len(s.windows())
            done = s.run("--quit", timeout=30)
            self.assertEqual(done.returncode, 0, done.stderr)
            s.app.wait(120)
            self.assertEqual(s.app.returncode, 0)
            # Ended before every window was made.
            self.assertLess(shown, 2000)
            self.assertEqual([kept(n) for n in s.read_notes()], [kept(n) for n in notes])


if __name__ == "__main__":
    main()
