"""Commands reach the running program: a second start, and the note's menu."""

import os
import subprocess
import time
import unittest

from quillmote_e2e import Session, main


class CommandsTest(unittest.TestCase):
    def test_new_note_from_a_second_start(self):
        with Session() as s:
            s.start()
            s.wait_until(lambda: len(s.windows()) == 1, 15, "the welcome note")
            done = s.run("--new-note")
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: len(s.windows()) == 2, 20, "a second note window")
            s.wait_until(lambda: len(s.read_notes() or []) == 2, 20, "two notes in notes.json")
            self.assertEqual(len(s.processes()), 1)

    def test_new_note_with_text_from_a_second_start(self):
        with Session() as s:
            s.start()
            s.wait_until(lambda: len(s.windows()) == 1, 15, "the welcome note")

            def new_note(data, *args):
                return subprocess.run([s.binary, "--new-note", *args], env=s.env, input=data,
                                      capture_output=True, timeout=30)

            def texts():
                return [n.get("text") for n in s.read_notes() or []]

            # Piped in, with a byte that is not UTF-8: replaced, not refused.
            piped = new_note(b"buy milk\n\xff and bread\n", "-")
            self.assertEqual(piped.returncode, 0, piped.stderr)
            s.wait_until(lambda: "buy milk\n\ufffd and bread" in texts(), 20, "the piped note")
            words = new_note(b"", "call", "Anna")
            self.assertEqual(words.returncode, 0, words.stderr)
            s.wait_until(lambda: "call Anna" in texts(), 20, "the note of the words")

            # Nothing, and ten megabytes: no note, and the exit status and message say why.
            empty = new_note(b"", "-")
            self.assertEqual(empty.returncode, 1)
            self.assertIn(b"No text was given", empty.stderr)
            huge = new_note(b"x" * (10 * 1024 * 1024), "-")
            self.assertEqual(huge.returncode, 1)
            self.assertIn(b"1 MiB", huge.stderr)
            time.sleep(1.5)  # a save would have come by now
            self.assertEqual(len(texts()), 3)
            self.assertEqual(len(s.windows()), 3)
            self.assertEqual(len(s.processes()), 1)

    def test_open_at_login_from_the_note_menu(self):
        with Session() as s:
            entry = os.path.join(s.env["XDG_CONFIG_HOME"], "autostart", "quillmote.desktop")
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the welcome note")[0]
            x, y, w, _ = s.geometry(win)

            def choose_open_at_login():
                s.click(x + w // 2, y + 15, button=3)
                time.sleep(0.5)
                # About, New Note, Find in Notes, Hide Notes, Bring Notes to Front, Collapse All,
                # Expand All, Arrange Notes, Remind Me (Remove Reminder is disabled), Always on
                # Top, Keep Below Other Windows, Show on All Workspaces, Magnetic Edges,
                # Spelling, Grid, Open at Login.
                s.key(*["Down"] * 16, "Return")

            choose_open_at_login()
            s.wait_until(lambda: os.path.exists(entry), 20, "the autostart entry")
            with open(entry) as f:
                text = f.read()
            self.assertIn("[Desktop Entry]", text)
            self.assertIn("Exec=", text)

            choose_open_at_login()
            s.wait_until(lambda: not os.path.exists(entry), 20, "the entry removed")


if __name__ == "__main__":
    main()
