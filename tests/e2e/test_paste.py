"""Pasted HTML lists and tables are kept: saved as RTF lists and tables, shown again after a restart."""

import base64
import shutil
import subprocess
import time
import unittest

from quillmote_e2e import Session, main

PAGE = ("<html><body><p>Plan</p><ol><li>Buy milk</li><li>Call bob</li></ol>"
        "<table border=\"1\"><tr><td>a1</td><td>b1</td></tr>"
        "<tr><td>a2</td><td>b2</td></tr></table><p>done</p></body></html>")


class PasteTest(unittest.TestCase):
    def setUp(self):
        if not shutil.which("xclip"):
            self.skipTest("xclip is not installed (Debian package xclip)")

    def offer(self, s, html):
        """Owns the clipboard with html until the returned process ends."""
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "text/html",
                                 "-i"], env=s.env, stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip.stdin.write(html.encode())
        clip.stdin.close()
        s.procs.append(clip)
        time.sleep(0.5)
        return clip

    def clipboard_html(self, s):
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "text/html"],
                              env=s.env, capture_output=True, timeout=10)
        return done.stdout.decode("utf-8", "replace") if done.returncode == 0 else ""

    def select_all_text(self, s, win):
        x, y, w, h = s.geometry(win)
        s.click(x + w // 2, y + h - 20)  # the text area, below the top bar
        time.sleep(0.3)
        s.key("ctrl+a")

    def stored_rtf(self, s):
        notes = s.read_notes() or []
        return base64.b64decode(notes[0]["rtfd"]) if notes and "rtfd" in notes[0] else b""

    def test_pasted_list_and_table_survive_a_restart(self):
        with Session() as s:
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the welcome note")[0]
            clip = self.offer(s, PAGE)
            self.select_all_text(s, win)
            s.key("ctrl+v")
            stored = s.wait_until(
                lambda: (lambda r: r if b"\\trowd" in r and b"Call bob" in r else None)(
                    self.stored_rtf(s)), 10, "the pasted note in notes.json")
            self.assertIn(b"\\listtable", stored)
            self.assertIn(b"\\ls1\\ilvl0 ", stored)
            self.assertIn(b"\\cellx", stored)
            self.assertIn(b"b2\\cell", stored)
            clip.terminate()
            clip.wait(5)

            s.stop_app()
            s.start()
            win = s.wait_until(lambda: s.windows(), 15, "the note after the restart")[0]
            self.select_all_text(s, win)
            s.key("ctrl+c")
            html = s.wait_until(lambda: (lambda h: h if "Call bob" in h else None)(
                self.clipboard_html(s)), 10, "the note's text on the clipboard")
            # What the note shows again: a numbered list and a table of two rows.
            self.assertRegex(html, r"(?s)<ol[^>]*>.*Buy milk.*Call bob.*</ol>")
            table = html[html.index("<table"):html.index("</table>")]
            self.assertEqual(table.count("<tr"), 2)
            self.assertIn("b2", table)


if __name__ == "__main__":
    main()
