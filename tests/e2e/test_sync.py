"""Versions of notes.json written by other computers (or left beside it by a sync
client) are merged into the running program, and nothing typed anywhere is lost."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from quillmote_e2e import Session, main


def note(n, text, x):
    return {"id": f"00000000-0000-4000-8000-{n:012d}", "text": text, "x": x, "y": 500,
            "w": 240, "h": 220, "colorIndex": 0, "fontName": "System", "fontSize": 14}


def texts(notes):
    return sorted(n.get("text", "") for n in notes or [])


def replace_file(path, notes):
    """Writes the way sync clients do: a temporary file renamed over the old one."""
    tmp = path + ".part"
    with open(tmp, "w") as f:
        json.dump({"version": 1, "notes": notes}, f)
    os.replace(tmp, path)


def read_notes(path):
    try:
        with open(path) as f:
            return json.load(f)["notes"]
    except (OSError, ValueError, KeyError):
        return None


def titles(s):
    return sorted(s.xdotool("getwindowname", w, check=False).strip() for w in s.windows())


def type_into(s, title, text):
    """Clicks into the text of the note whose first line is title and types."""
    win = next(w for w in s.windows() if s.xdotool("getwindowname", w).strip() == title)
    s.xdotool("windowactivate", "--sync", win, check=False)
    x, y, w, h = s.geometry(win)
    s.click(x + w // 2, y + h - 20)
    time.sleep(0.3)
    s.key("ctrl+End")
    s.type(text)


def own_host(binary, host):
    """The program under its own host name, as on another computer: the notes
    folder has one owner per host."""
    probe = subprocess.run(["unshare", "--uts", "true"], capture_output=True)
    if probe.returncode != 0:
        raise unittest.SkipTest("no host name of its own for each program (unshare --uts)")
    return ["unshare", "--uts", "sh", "-c", 'hostname "$0" && exec "$1"', host, binary]


class SyncTest(unittest.TestCase):
    def test_another_computers_version_shows_at_once_and_is_kept(self):
        with Session() as s:
            s.write_notes([note(1, "one", 100), note(2, "two", 450), note(3, "three", 800)])
            s.start()
            s.wait_until(lambda: len(s.windows()) == 3, 15, "three notes")

            changed = s.read_notes()
            changed[0]["text"] = "one, changed elsewhere"
            changed.append(note(4, "four, new elsewhere", 1100))
            replace_file(s.notes_path, changed)
            written = time.monotonic()
            s.wait_until(lambda: "four, new elsewhere" in titles(s)
                         and "one, changed elsewhere" in titles(s), 5,
                         "the other computer's notes")
            self.assertLess(time.monotonic() - written, 2.5)  # 2 s and the polling's slack

            type_into(s, "three", " and typed here")
            want = ["four, new elsewhere", "one, changed elsewhere", "three and typed here",
                    "two"]
            s.wait_until(lambda: texts(s.read_notes()) == want, 5, "all three changes saved")
            self.assertEqual(sorted(titles(s)), want)

    def test_two_computers_sharing_a_folder_keep_both_edits(self):
        cloud = tempfile.mkdtemp(prefix="quillmote-cloud-")
        try:
            folder = os.path.join(cloud, "Quillmote")
            os.makedirs(folder)
            path = os.path.join(folder, "notes.json")
            replace_file(path, [note(1, "alpha", 100), note(2, "beta", 500)])
            with Session() as a, Session() as b:
                for s, host in ((a, "laptop"), (b, "desktop")):
                    s.env["QUILLMOTE_CLOUD_DIR"] = cloud
                    log = open(s._p("app.log"), "a")
                    s.app = subprocess.Popen(own_host(s.binary, host), env=s.env, stdout=log,
                                             stderr=log)
                for s in (a, b):
                    s.wait_until(lambda: len(s.windows()) == 2, 15, "both notes")
                type_into(a, "alpha", " typed on the laptop")
                type_into(b, "beta", " typed on the desktop")
                for s in (a, b):
                    done = subprocess.run([s.binary, "--quit"], env=s.env, capture_output=True,
                                          timeout=20)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    s.wait_until(lambda: s.app.poll() is not None, 10, "the program to end")
                self.assertEqual(texts(read_notes(path)),
                                 ["alpha typed on the laptop", "beta typed on the desktop"])
        finally:
            shutil.rmtree(cloud, ignore_errors=True)

    def test_conflict_copy_is_merged_and_moved_aside(self):
        with Session() as s:
            s.write_notes([note(1, "one", 100), note(2, "two", 450)])
            s.start()
            s.wait_until(lambda: len(s.windows()) == 2, 15, "two notes")
            name = "notes.sync-conflict-20261216-101010-ABCDEFG.json"
            copy = os.path.join(s.store_folder, name)
            replace_file(copy, [note(1, "one", 100), note(2, "two", 450),
                                note(3, "three, only in the copy", 800)])
            s.wait_until(lambda: "three, only in the copy" in titles(s), 5, "the copy's note")
            s.wait_until(lambda: not os.path.exists(copy), 5, "the copy to move")
            self.assertTrue(os.path.exists(os.path.join(s.store_folder, "merged", name)))
            self.assertEqual(texts(s.read_notes()), ["one", "three, only in the copy", "two"])


if __name__ == "__main__":
    main()
