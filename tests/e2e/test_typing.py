"""Typing reaches notes.json a moment after the last keystroke; one process per user."""

import json
import os
import signal
import subprocess
import time
import unittest

from quillmote_e2e import Session, main


def note_texts(session):
    return [n.get("text", "") for n in (session.read_notes() or [])]


class TypingTest(unittest.TestCase):
    def click_into_text(self, s, win):
        x, y, w, h = s.geometry(win)
        s.click(x + w // 2, y + h - 20)  # the text area, below the top bar
        time.sleep(0.3)
        s.key("ctrl+End")

    def test_typed_text_is_saved_and_a_second_start_hands_over(self):
        with Session() as s:
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the welcome note")[0]
            self.click_into_text(s, win)
            s.type(" typed by e2e")
            text = s.wait_until(
                lambda: next((t for t in note_texts(s) if t.endswith(" typed by e2e")), None),
                20, "the typed text in notes.json")
            self.assertTrue(text.startswith("Hi!\n"), text)
            note = s.read_notes()[0]
            self.assertIn("rtfd", note)
            # Where the welcome note was put, as tall as its text needs.
            self.assertEqual((note["x"], note["y"], note["w"]), (200, 400, 300))
            self.assertTrue(220 <= note["h"] <= 480, note["h"])

            # A second start with no command shows the notes and leaves one process.
            done = s.run()
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(len(s.processes()), 1)
            self.assertEqual(len(s.windows()), 1)

            # Quitting from a third start saves and ends the program.
            done = s.run("--quit")
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: s.app.poll() is not None, 10, "the program to end")
            self.assertEqual(s.app.returncode, 0)
            done = s.run("--quit")  # nothing runs: just exits
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(s.processes(), [])

    def test_two_starts_at_once_make_one_process(self):
        with Session() as s:
            first = s.start()
            second = subprocess.Popen([s.binary], env=s.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            # Either may win; the other hands over and ends with 0.
            ended = s.wait_until(lambda: next((p for p in (first, second)
                                               if p.poll() is not None), None), 20,
                                 "one start to end")
            self.assertEqual(ended.returncode, 0)
            survivor = second if ended is first else first
            self.assertIsNone(survivor.poll())
            self.assertEqual(s.processes(), [survivor.pid])
            s.app = survivor
            s.wait_until(lambda: s.windows(), 15, "the welcome note")
            time.sleep(0.5)
            self.assertEqual(len(s.windows()), 1)

    def test_kill_loses_at_most_the_last_moment_and_never_the_file(self):
        with Session() as s:
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the welcome note")[0]
            self.click_into_text(s, win)
            s.type(" kept")
            s.wait_until(lambda: any(t.endswith(" kept") for t in note_texts(s)), 2,
                         "the first words saved")
            s.type(" lost")
            s.app.send_signal(signal.SIGKILL)
            s.app.wait(5)
            with open(s.notes_path) as f:
                notes = json.load(f)["notes"]  # whole and readable
            self.assertTrue(notes[0]["text"].endswith(" kept"), notes[0]["text"])
            # No temporary file is left; locks and the owner's note of its socket stay.
            leftovers = [n for n in os.listdir(s.store_folder) if n != "notes.json"
                         and not n.endswith(".lock") and not n.startswith(".notes.json.owner-")]
            self.assertEqual(leftovers, [])

            # The next start finds the notes, not a welcome note beside them.
            s.start()
            s.wait_until(lambda: len(s.windows()) == 1, 15, "the stored note")
            self.click_into_text(s, s.windows()[0])
            s.type(" and more")
            # SIGTERM saves at once, like quitting.
            s.app.send_signal(signal.SIGTERM)
            s.app.wait(10)
            self.assertTrue(note_texts(s)[0].endswith(" kept and more"), note_texts(s))


if __name__ == "__main__":
    main()
