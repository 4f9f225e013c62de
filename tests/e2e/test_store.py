"""The notes file has one owner and private modes; a reload keeps fresh typing;
a start without a display says so."""

import os
import pwd
import stat
import subprocess
import time
import unittest

from quillmote_e2e import Session, main


def note_texts(session):
    return [n.get("text", "") for n in (session.read_notes() or [])]


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class StoreTest(unittest.TestCase):
    def type_into_first_note(self, s, text):
        win = s.wait_until(lambda: s.windows(), 15, "a note window")[0]
        x, y, w, h = s.geometry(win)
        s.click(x + w // 2, y + h - 20)
        time.sleep(0.3)
        s.key("ctrl+End")
        s.type(text)

    def test_another_runtime_folder_is_not_a_second_writer(self):
        with Session() as s:
            s.start()
            self.type_into_first_note(s, " owned")
            s.wait_until(lambda: any(t.endswith(" owned") for t in note_texts(s)), 20,
                         "the typing in notes.json")
            before = open(s.notes_path, "rb").read()

            # Another session (su, cron, a second login) has its own runtime folder:
            # its command reaches the owner, and it ends without a second writer.
            other_runtime = os.path.join(s.tmp, "other-runtime")
            os.makedirs(other_runtime, mode=0o700)
            env = dict(s.env, XDG_RUNTIME_DIR=other_runtime)
            done = subprocess.run([s.binary, "--hide"], env=env, capture_output=True, text=True,
                                  timeout=20)
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: not s.windows(), 20, "the owner to hide its notes")
            self.assertEqual(s.processes(), [s.app.pid])

            # Where the owner cannot be reached, the start says who owns the notes
            # in an alert; closing it ends that start.
            for name in os.listdir(s.store_folder):
                if name.startswith(".notes.json.owner-") and name.endswith(".socket"):
                    os.remove(os.path.join(s.store_folder, name))
            second = subprocess.Popen([s.binary, "--show"], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
            alert = s.wait_until(
                lambda: s.xdotool("search", "--onlyvisible", "--pid", second.pid,
                                  check=False).split(), 15, "the alert of the second start")
            s.xdotool("windowactivate", "--sync", alert[0], check=False)
            s.key("Escape")
            out, err = second.communicate(timeout=15)
            self.assertNotEqual(second.returncode, 0)
            self.assertIn("Another Quillmote", err)
            self.assertIn(f"process {s.app.pid}", err)

            # Nothing was written, and the owner runs on, its notes still hidden.
            self.assertEqual(open(s.notes_path, "rb").read(), before)
            self.assertIsNone(s.app.poll())
            self.assertEqual(s.windows(), [])

    def test_replaced_folder_keeps_one_owner(self):
        def owner_lock_there():
            return any(n.startswith(".notes.json.owner-") and n.endswith(".lock")
                       for n in os.listdir(s.store_folder))

        with Session() as s:
            s.start()
            s.wait_until(lambda: s.windows(), 15, "a note window")
            # A sync client (or the user) moves the folder away and makes it anew:
            # the owner lock went with the old one.
            os.rename(s.store_folder, s.store_folder + ".old")
            os.makedirs(s.store_folder, mode=0o700)
            s.wait_until(owner_lock_there, 10, "the owner lock taken again")

            # A start from another session hands its command over instead of
            # becoming a second owner of the same notes.
            other_runtime = os.path.join(s.tmp, "other-runtime")
            os.makedirs(other_runtime, mode=0o700)
            env = dict(s.env, XDG_RUNTIME_DIR=other_runtime)
            done = subprocess.run([s.binary, "--hide"], env=env, capture_output=True, text=True,
                                  timeout=20)
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: not s.windows(), 20, "the owner to hide its notes")
            self.assertEqual(s.processes(), [s.app.pid])

    def test_store_of_another_user_is_refused(self):
        if os.geteuid() != 0:
            self.skipTest("making a second user needs root")
        other = f"qmother{os.getpid()}"
        made = subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin",
                               other], capture_output=True, text=True)
        if made.returncode != 0:
            self.skipTest(f"useradd is not permitted here: {made.stderr.strip()}")
        try:
            uid = pwd.getpwnam(other).pw_uid
            with Session() as s:
                # A cloud folder shared with another local user, who made the store.
                cloud = os.path.join(s.tmp, "shared")
                store = os.path.join(cloud, "Quillmote")
                os.makedirs(store)
                notes = os.path.join(store, "notes.json")
                with open(notes, "w") as f:
                    f.write('{"version": 1, "notes": []}')
                os.chown(store, uid, -1)
                os.chown(notes, uid, -1)
                before = sorted(os.listdir(store))
                env = dict(s.env, QUILLMOTE_CLOUD_DIR=cloud)
                start = subprocess.Popen([s.binary], env=env, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, text=True)
                alert = s.wait_until(
                    lambda: s.xdotool("search", "--onlyvisible", "--pid", start.pid,
                                      check=False).split(), 15, "the alert")
                s.xdotool("windowactivate", "--sync", alert[0], check=False)
                s.key("Escape")
                out, err = start.communicate(timeout=15)
                self.assertNotEqual(start.returncode, 0)
                self.assertIn("belongs to another user", err)
                # Nothing written there, and no notes quietly kept elsewhere either.
                self.assertEqual(sorted(os.listdir(store)), before)
                self.assertFalse(os.path.exists(s.store_folder))
        finally:
            subprocess.run(["userdel", other], capture_output=True)

    def test_private_modes(self):
        with Session() as s:
            old_mask = os.umask(0o022)
            try:
                s.start()
            finally:
                os.umask(old_mask)
            self.type_into_first_note(s, " private")
            s.wait_until(lambda: any(t.endswith(" private") for t in note_texts(s)), 20,
                         "the typing in notes.json")
            done = s.run("--quit")
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: s.app.poll() is not None, 10, "the program to end")
            self.assertEqual(mode(s.store_folder), 0o700)
            self.assertEqual(mode(s.notes_path), 0o600)
            self.assertEqual(mode(os.path.join(s.tmp, "config", "Quillmote", "settings.json")),
                             0o600)

    def test_reload_right_after_typing_keeps_the_typing(self):
        with Session() as s:
            s.start()
            self.type_into_first_note(s, " just typed")
            done = s.run("--reload")
            self.assertEqual(done.returncode, 0, done.stderr)
            s.wait_until(lambda: any(t.endswith(" just typed") for t in note_texts(s)), 20,
                         "the typing in notes.json")
            # The reloaded window is mapped a moment later on a slow (sanitizer) build.
            s.wait_until(lambda: len(s.windows()) == 1, 10, "the reloaded note's window")
            # The window shows it too: a later save writes it again.
            s.stop_app()
            self.assertTrue(any(t.endswith(" just typed") for t in note_texts(s)), note_texts(s))

    def test_no_instance_server_no_start(self):
        with Session() as s:
            # Something that cannot be removed stands where the socket goes.
            folder = os.path.join(s.tmp, "runtime", "quillmote")
            os.makedirs(os.path.join(folder, f"quillmote-{pwd.getpwuid(os.getuid()).pw_name}.socket",
                                     "inside"))
            s.start()
            alert = s.wait_until(lambda: s.windows(), 15, "the alert")
            self.assertEqual(len(alert), 1)
            s.xdotool("windowactivate", "--sync", alert[0], check=False)
            s.key("Escape")
            s.wait_until(lambda: s.app.poll() is not None, 10, "the program to end")
            self.assertEqual(s.app.returncode, 1)
            self.assertIsNone(s.read_notes())
            with open(os.path.join(s.tmp, "app.log")) as log:
                self.assertIn("Cannot listen", log.read())

    def test_no_display(self):
        with Session() as s:
            env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env.pop("QT_QPA_PLATFORM", None)
            done = subprocess.run([s.binary], env=env, capture_output=True, text=True, timeout=20)
            self.assertEqual(done.returncode, 1)
            self.assertIn("no graphical session", done.stderr)
            self.assertNotIn("plugin", done.stderr)


if __name__ == "__main__":
    main()
