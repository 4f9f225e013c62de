"""Versions of notes.json written by other computers (or left beside it by a sync
client) are merged into the running program, and nothing typed anywhere is lost."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
import uuid

from quillmote_e2e import Session, main


def note(n, text, x):
    return {"id": f"00000000-0000-4000-8000-{n:012d}", "text": text, "x": x, "y": 500,
            "w": 240, "h": 220, "colorIndex": 0, "fontName": "System", "fontSize": 14}


def changed_elsewhere(store, suffix):
    """The store file as another computer's Quillmote writes it after adding suffix
    to every note's text: the note's history (where it has one) counts one more
    change by that computer, to the words and the rich text; the rich text is
    dropped, so the plain text is what the note says."""
    store = json.loads(json.dumps(store))
    other = "{" + str(uuid.UUID(int=0x1234567890)) + "}"
    for n in store["notes"]:
        n["text"] += suffix
        had_rich_text = n.pop("rtfd", None) is not None
        history = n.get("history")
        if isinstance(history, dict) and isinstance(history.get("versions"), dict):
            history["versions"][other] = 1
            changes = history.setdefault("changes", {})
            changes["text"] = {other: 1}
            if had_rich_text:
                changes["rtfd"] = {other: 1}
    return store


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
    return sorted(s.titles().values())


def type_into(s, title, text):
    """Clicks into the text of the note whose first line is title and types."""
    win = s.wait_until(lambda: s.window_titled(title), 10, f"the note {title!r}")
    s.click_into_text(win)
    s.type(text)
    return win


def delete_note(s, win):
    """Deletes a note with its top bar's delete button, answering the question."""
    before = set(s.windows())
    x, y, w, _ = s.geometry(win)
    s.xdotool("mousemove", "--sync", x + w // 2, y + 15)
    s.click(x + w - 19, y + 15)
    box = s.wait_until(lambda: set(s.windows()) - before, 10, "the delete question").pop()
    s.xdotool("windowactivate", "--sync", box, check=False)
    s.key("Return")
    s.wait_until(lambda: win not in s.windows(), 10, "the note to go")


def quiet(path, seconds=3.0, timeout=30):
    """Waits until path has not changed for `seconds`; returns its notes."""
    def stamp():
        try:
            st = os.stat(path)
            return (st.st_ino, st.st_mtime_ns, st.st_size)
        except OSError:
            return None
    last, since = stamp(), time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.2)
        now = stamp()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return read_notes(path)
    raise AssertionError(f"{path} still changing after {timeout}s")


def start_on(s, cloud, host):
    s.env["QUILLMOTE_CLOUD_DIR"] = cloud
    s.start_on_host(host)


def quit_together(sessions):
    """Asks every program to quit at the same moment and waits for them to end."""
    asks = [subprocess.Popen([s.binary, "--quit"], env=s.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE) for s in sessions]
    for ask in asks:
        _, err = ask.communicate(timeout=30)
        if ask.returncode != 0:
            raise AssertionError(f"--quit failed: {err.decode(errors='replace')}")
    for s in sessions:
        s.wait_until(lambda: s.app.poll() is not None, 20, "the program to end")


def waiting(s, path, predicate, timeout, what, typed_in=None):
    """wait_until, and on a time-out the program's windows and the file in the message
    (and what the window typed into shows, and which window has the focus)."""
    try:
        return s.wait_until(predicate, timeout, what)
    except AssertionError as e:
        extra = ""
        if typed_in is not None:
            shown = s.titles()
            extra = (f"\nthe window typed into shows: {shown.get(typed_in, '<gone>')!r}"
                     f"\nthe focus is on: {shown.get(s.active_window(), '<no note>')!r}")
        if s.app.poll() is not None:
            extra += f"\nthe program ended with {s.app.returncode}"
        raise AssertionError(f"{e}\nwindows: {titles(s)}\n{path}: {summary(path)}"
                             f"{extra}") from None


def summary(path):
    """Each note's text and history, and the deleted notes' records: what a merge saw."""
    try:
        with open(path) as f:
            store = json.load(f)
    except (OSError, ValueError) as e:
        return f"<{e}>"
    notes = [(n.get("text"), n.get("history")) for n in store.get("notes", [])]
    others = {k: v for k, v in store.items() if k not in ("notes", "version")}
    return json.dumps({"notes": notes, **others}, indent=1)


def dump(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError as e:
        return f"<{e}>"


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
            s.wait_until(lambda: "four, new elsewhere" in titles(s)
                         and "one, changed elsewhere" in titles(s), 20,
                         "the other computer's notes")

            type_into(s, "three", " and typed here")
            want = ["four, new elsewhere", "one, changed elsewhere", "three and typed here",
                    "two"]
            s.wait_until(lambda: texts(s.read_notes()) == want, 5, "all three changes saved")
            self.assertEqual(sorted(titles(s)), want)

    def test_typing_goes_on_in_place_while_another_computer_changes_the_note(self):
        # The other computer's version arrives in the middle of the typing: as a
        # sync client's delivery (theirs becomes notes.json, ours is kept as a
        # conflicted copy), or from a second program sharing the folder.
        for how in ("sync client", "second program"):
            with self.subTest(how):
                self.check_typing_while_changed_elsewhere(how)

    def check_typing_while_changed_elsewhere(self, how):
        cloud = tempfile.mkdtemp(prefix="quillmote-cloud-")
        self.addCleanup(shutil.rmtree, cloud, True)
        path = os.path.join(cloud, "Quillmote", "notes.json")
        os.makedirs(os.path.dirname(path))
        replace_file(path, [note(1, "alpha", 100), note(2, "beta", 500)])
        with Session() as a, Session() as b:
            start_on(a, cloud, "laptop")
            if how == "second program":
                start_on(b, cloud, "desktop")
                b.wait_until(lambda: len(b.windows()) == 2, 15, "both notes on the desktop")
            a.wait_until(lambda: len(a.windows()) == 2, 15, "both notes")
            win = a.wait_until(lambda: a.window_titled("alpha"), 10, "the note alpha")
            a.click_into_text(win)
            if how == "sync client":
                a.type(" one two")
                a.wait_until(lambda: "alpha one two" in texts(read_notes(path)), 10,
                             "the first words saved")
                with open(path) as f:
                    theirs = changed_elsewhere(json.load(f), ", changed elsewhere")
                a.type(" three")
                # Both changed the file: the server's version becomes notes.json, ours
                # the conflicted copy, as Nextcloud does.
                os.replace(path, os.path.join(os.path.dirname(path),
                                              "notes (conflicted copy 2026-12-17 101010).json"))
                with open(path + ".part", "w") as f:
                    json.dump(theirs, f)
                os.replace(path + ".part", path)
            else:
                # Both type into alpha at once, before either has seen the other's save.
                typing = threading.Thread(target=a.type, args=(" one two three",))
                typing.start()
                type_into(b, "alpha", ", changed elsewhere")
                typing.join()
                type_into(b, "beta", ", changed elsewhere")
            waiting(a, path, lambda: any(t.startswith("alpha") and ", changed elsewhere" in t
                                         for w, t in a.titles().items() if w != win),
                    15, "the other version beside the typed-in note", win)
            focused = a.active_window()
            self.assertEqual(focused, win, f"{a.titles().get(focused)!r} took the focus from "
                             f"{a.titles().get(win)!r}")
            a.type(" four five six")
            typed = "alpha one two three four five six"
            waiting(a, path, lambda: a.titles().get(win) == typed, 10,
                    "the rest of the typing in place", win)
            waiting(a, path, lambda: "beta, changed elsewhere" in titles(a), 15,
                    "the other note's change", win)
            self.assertEqual(a.active_window(), win)
            notes = quiet(path)
            got = texts(notes)
            self.assertIn(typed, got, dump(path))
            self.assertTrue(any(t.startswith("alpha") and ", changed elsewhere" in t
                                and t != typed for t in got), dump(path))
            # Changed on one side only: taken as it is, not doubled.
            self.assertEqual([t for t in got if t.startswith("beta")],
                             ["beta, changed elsewhere"], dump(path))
            self.assertEqual(sorted(titles(a)), got)

    def test_two_computers_sharing_a_folder_keep_both_edits(self):
        cloud = tempfile.mkdtemp(prefix="quillmote-cloud-")
        self.addCleanup(shutil.rmtree, cloud, True)
        path = os.path.join(cloud, "Quillmote", "notes.json")
        os.makedirs(os.path.dirname(path))
        replace_file(path, [note(1, "alpha", 100), note(2, "beta", 500)])
        want = {"laptop": "alpha", "desktop": "beta"}
        with Session() as a, Session() as b:
            pairs = ((a, "laptop"), (b, "desktop"))
            took = {}
            for round_ in range(1, 21):
                began = time.monotonic()
                for s, host in pairs:
                    start_on(s, cloud, host)
                for s, host in pairs:
                    waiting(s, path, lambda: titles(s) == sorted(want.values()), 20,
                            f"both notes as last saved (round {round_}, {host})")
                for s, host in pairs:
                    typed = f" {host[0]}{round_}"
                    win = type_into(s, want[host], typed)
                    want[host] += typed
                    s.wait_until(lambda: s.titles().get(win) == want[host], 10,
                                 f"the typing on the {host}")
                typed = time.monotonic()
                quit_together([a, b])
                took[round_] = (typed - began, time.monotonic() - typed)
                self.assertEqual(texts(read_notes(path)), sorted(want.values()),
                                 f"round {round_}: {dump(path)}")
            slowest = max(took, key=lambda r: sum(took[r]))
            print(f"\nslowest round: {slowest}, {took[slowest][0]:.1f}s to start and type, "
                  f"{took[slowest][1]:.1f}s to quit")

    def test_note_deleted_elsewhere_stays_deleted(self):
        # The laptop deletes a note the desktop kept untouched; the desktop gets
        # the laptop's file as notes.json, or (when it changed another note
        # meanwhile) one of the two files as a sync client's conflict copy.
        for how in ("delivered", "theirs as copy", "ours as copy"):
            with self.subTest(how):
                self.check_deleted_elsewhere(how)

    def check_deleted_elsewhere(self, how):
        clouds = [tempfile.mkdtemp(prefix="quillmote-cloud-") for _ in range(2)]
        paths = [os.path.join(c, "Quillmote", "notes.json") for c in clouds]
        for c, p in zip(clouds, paths):
            self.addCleanup(shutil.rmtree, c, True)
            os.makedirs(os.path.dirname(p))
            replace_file(p, [note(1, "keep", 100), note(2, "doomed", 450), note(3, "other", 800)])
        copy_name = "notes.sync-conflict-20261217-101010-ABCDEFG.json"
        with Session() as laptop, Session() as desktop:
            start_on(laptop, clouds[0], "laptop")
            start_on(desktop, clouds[1], "desktop")
            for s in (laptop, desktop):
                s.wait_until(lambda: len(s.windows()) == 3, 15, "three notes")
            delete_note(laptop, laptop.window_titled("doomed"))
            laptop.wait_until(lambda: texts(read_notes(paths[0])) == ["keep", "other"], 10,
                              "the deletion saved")
            theirs = quiet(paths[0])
            with open(paths[0], "rb") as f:
                theirs_bytes = f.read()
            folder = os.path.dirname(paths[1])
            if how == "delivered":
                with open(paths[1] + ".part", "wb") as f:
                    f.write(theirs_bytes)
                os.replace(paths[1] + ".part", paths[1])
            else:
                type_into(desktop, "other", " typed on the desktop")
                desktop.wait_until(
                    lambda: "other typed on the desktop" in texts(read_notes(paths[1])), 10,
                    "the desktop's change saved")
                quiet(paths[1])
                if how == "theirs as copy":
                    # The laptop's whole file, its record of the deletion included.
                    with open(os.path.join(folder, copy_name) + ".part", "wb") as f:
                        f.write(theirs_bytes)
                    os.replace(os.path.join(folder, copy_name) + ".part",
                               os.path.join(folder, copy_name))
                else:
                    os.replace(paths[1], os.path.join(folder, copy_name))
                    with open(paths[1] + ".part", "wb") as f:
                        f.write(theirs_bytes)
                    os.replace(paths[1] + ".part", paths[1])
                waiting(desktop, paths[1],
                        lambda: not os.path.exists(os.path.join(folder, copy_name)), 15,
                        "the copy merged and moved aside")
            other = "other" if how == "delivered" else "other typed on the desktop"
            waiting(desktop, paths[1], lambda: titles(desktop) == ["keep", other], 15,
                    "the deletion shown on the desktop")
            self.assertEqual(texts(quiet(paths[1])), ["keep", other], dump(paths[1]))
            self.assertEqual(titles(desktop), ["keep", other])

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
