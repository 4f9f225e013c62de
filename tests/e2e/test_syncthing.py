"""Two computers sharing their notes through a real Syncthing: two Syncthing
instances on 127.0.0.1, each with a folder of its own, one Quillmote on each.
Both type into their own and into shared notes, one deletes a note, and for a
while the connection is paused so that Syncthing makes its own conflict copies.
Afterwards both files hold every typed word, are equal, hold no duplicate that
concurrent typing does not explain, and lie still; no conflict copy is left
outside merged/.

QUILLMOTE_SOAK_SECONDS sets how long the typing goes on (60 by default);
scripts/soak-syncthing.sh runs it for longer."""

import copy
import json
import os
import re
import secrets
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.request
from xml.etree import ElementTree

from quillmote_e2e import Session, main

FOLDER_ID = "quillmote-notes"
CONFLICT = re.compile(r"sync-conflict|conflicted copy|_conflict-")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Syncthing:
    """One Syncthing with its own home, serving and listening on 127.0.0.1 only."""

    def __init__(self, root, name):
        self.name = name
        self.home = os.path.join(root, f"syncthing-{name}")
        self.folder = os.path.join(root, f"cloud-{name}")
        os.makedirs(os.path.join(self.folder, ".stfolder"))
        self.gui_port, self.port = free_port(), free_port()
        self.api_key = secrets.token_urlsafe(24)
        self.proc = None
        self.env = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
        self.env.update(HOME=self.home, STNOUPGRADE="1", STNODEFAULTFOLDER="1", STNORESTART="1")
        done = subprocess.run(["syncthing", "generate", f"--home={self.home}",
                               "--no-default-folder", "--skip-port-probing"], env=self.env,
                              capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise unittest.SkipTest(f"syncthing cannot make its keys: {done.stderr.strip()}")
        with open(os.path.join(self.home, "config.xml")) as f:
            self.device_id = re.search(r'<device id="([A-Z0-9-]+)"', f.read()).group(1)
        # No proxy between the test and its own Syncthing on 127.0.0.1.
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

    def configure(self, peer):
        """One folder shared with peer, found at its address; no discovery, relays,
        NAT, usage or crash reports, upgrades or browser. Everything else keeps
        Syncthing's defaults (conflict copies included), taken from the generated
        configuration."""
        path = os.path.join(self.home, "config.xml")
        tree = ElementTree.parse(path)
        root = tree.getroot()

        def put(parent, tag, text):
            element = parent.find(tag)
            if element is None:
                element = ElementTree.SubElement(parent, tag)
            element.text = str(text)

        gui = root.find("gui")
        put(gui, "address", f"127.0.0.1:{self.gui_port}")
        put(gui, "apikey", self.api_key)
        options = root.find("options")
        for tag, value in (("listenAddress", f"tcp://127.0.0.1:{self.port}"),
                           ("globalAnnounceEnabled", "false"),
                           ("localAnnounceEnabled", "false"), ("relaysEnabled", "false"),
                           ("natEnabled", "false"), ("reconnectionIntervalS", 1),
                           ("startBrowser", "false"), ("urAccepted", -1),
                           ("autoUpgradeIntervalH", 0), ("crashReportingEnabled", "false"),
                           ("stunKeepaliveStartS", 0), ("stunKeepaliveMinS", 0),
                           ("announceLANAddresses", "false")):
            put(options, tag, value)

        device = copy.deepcopy(root.find("defaults/device"))
        device.set("id", peer.device_id)
        device.set("name", peer.name)
        put(device, "address", f"tcp://127.0.0.1:{peer.port}")
        root.insert(0, device)

        folder = copy.deepcopy(root.find("defaults/folder"))
        folder.attrib.update(id=FOLDER_ID, label="Notes", path=self.folder,
                             rescanIntervalS="10", fsWatcherDelayS="1")
        ElementTree.SubElement(folder, "device", id=peer.device_id, introducedBy="")
        # A failed pull is tried again in seconds, not in a minute.
        put(folder, "pullerPauseS", 2)
        root.insert(0, folder)
        tree.write(path)
        self.peer = peer

    def start(self):
        log = open(os.path.join(self.home, "syncthing.log"), "w")
        self.proc = subprocess.Popen(
            ["syncthing", "serve", f"--home={self.home}", "--no-browser", "--no-restart",
             "--no-upgrade"], env=self.env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        Session.wait_until(self.answers, 60, f"syncthing {self.name} to answer")

    def stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        try:
            self.api("POST", "/rest/system/shutdown")
            self.proc.wait(15)
        except Exception:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def api(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.gui_port}{path}", data=data,
                                         method=method,
                                         headers={"X-API-Key": self.api_key,
                                                  "Content-Type": "application/json"})
        with self.opener.open(request, timeout=10) as reply:
            text = reply.read()
        return json.loads(text) if text.strip() else None

    def answers(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"syncthing {self.name} ended: {self.log()}")
        try:
            return self.api("GET", "/rest/system/ping") == {"ping": "pong"}
        except OSError:
            return False

    def connected(self):
        found = self.api("GET", "/rest/system/connections")["connections"]
        return found.get(self.peer.device_id, {}).get("connected", False)

    def set_paused(self, paused):
        self.api("PATCH", f"/rest/config/devices/{self.peer.device_id}", {"paused": paused})

    def changes(self):
        """Syncthing's own record of the changes to the notes folder it saw or made."""
        try:
            events = self.api("GET", "/rest/events?since=0&timeout=1&events="
                              "LocalChangeDetected,RemoteChangeDetected")
        except OSError as e:
            return [f"<{e}>"]
        lines = []
        for e in events or []:
            path = str(e["data"].get("path", ""))
            if "Quillmote" not in path or "lock" in path:
                continue
            what = f"{e['type']} {e['data'].get('action')} {path}"
            if lines and lines[-1][1] == what:
                lines[-1][2] += 1
            else:
                lines.append([e["time"][11:23], what, 0])
        return [f"{t} {what}" + (f" (x{n + 1})" if n else "") for t, what, n in lines]

    def log(self):
        try:
            with open(os.path.join(self.home, "syncthing.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""


def note(n, text, x, y):
    return {"id": f"00000000-0000-4000-8000-{n:012d}", "text": text, "x": x, "y": y,
            "w": 240, "h": 200, "colorIndex": n % 6, "fontName": "System", "fontSize": 14}


START = [note(1, "shared", 60, 560), note(2, "laptop", 360, 560), note(3, "desktop", 660, 560),
         note(4, "clash", 960, 560), note(5, "doomed", 60, 200), note(6, "doomed2", 360, 200),
         note(7, "untouched", 660, 200)]


class Computer:
    """A Quillmote under its own host name on one Syncthing's folder."""

    def __init__(self, session, sync, host):
        self.s, self.sync, self.host = session, sync, host
        self.path = os.path.join(sync.folder, "Quillmote", "notes.json")

    def start(self):
        self.s.env["QUILLMOTE_CLOUD_DIR"] = self.sync.folder
        self.s.start_on_host(self.host)

    def titles(self):
        return sorted(self.s.titles().values())

    def type_into(self, label, word):
        """Types word at the end of the one note whose first line starts with label."""
        win = self.window(label)
        self.s.click_into_text(win)
        self.s.type(word)
        self.s.wait_until(lambda: self.s.titles().get(win, "").endswith(word), 15,
                          f"{word!r} typed on the {self.host}")

    def window(self, label):
        """The one window whose title is label or starts with label and a space."""
        def one():
            hits = [w for w, t in self.s.titles().items()
                    if t == label or t.startswith(label + " ")]
            return hits[0] if len(hits) == 1 else None
        try:
            return self.s.wait_until(one, 20, f"one note {label!r} on the {self.host}")
        except AssertionError as e:
            raise AssertionError(f"{e}: {self.titles()}") from None

    def delete(self, label):
        win = self.window(label)
        before = set(self.s.windows())
        x, y, w, _ = self.s.geometry(win)
        self.s.xdotool("mousemove", "--sync", x + w // 2, y + 15)
        self.s.click(x + w - 19, y + 15)
        box = self.s.wait_until(lambda: set(self.s.windows()) - before, 10,
                                "the delete question").pop()
        self.s.xdotool("windowactivate", "--sync", box, check=False)
        self.s.key("Return")
        self.s.wait_until(lambda: win not in self.s.windows(), 10, f"{label!r} to go")

    def notes(self):
        try:
            with open(self.path) as f:
                return json.load(f)["notes"]
        except (OSError, ValueError, KeyError):
            return None

    def texts(self):
        return sorted(n.get("text", "") for n in self.notes() or [])

    def stamp(self):
        try:
            st = os.stat(self.path)
            return (st.st_ino, st.st_mtime_ns, st.st_size)
        except OSError:
            return None

    def stray_copies(self):
        """Conflict copies anywhere in the synced folder but merged/."""
        merged = os.path.join(self.sync.folder, "Quillmote", "merged")
        found = []
        for top, dirs, files in os.walk(self.sync.folder):
            if top.startswith(merged):
                continue
            found += [os.path.relpath(os.path.join(top, f), self.sync.folder)
                      for f in files if CONFLICT.search(f)]
        return sorted(found)


class History:
    """Every version of the notes files and conflict copies seen on both sides,
    polled in the background: what a failure report shows the store's developer."""

    def __init__(self, computers):
        self.computers = computers
        self.lines = []
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.started = time.monotonic()
        self.thread.start()

    def run(self):
        seen = {}
        while not self.stop.wait(0.1):
            for c in self.computers:
                store = os.path.dirname(c.path)
                for top in (store, os.path.join(store, "merged")):
                    try:
                        names = [n for n in os.listdir(top) if n.endswith(".json")]
                    except OSError:
                        continue
                    for name in names:
                        path = os.path.join(top, name)
                        try:
                            st = os.stat(path)
                        except OSError:
                            continue
                        key = (c.host, path)
                        stamp = (st.st_ino, st.st_mtime_ns, st.st_size)
                        if seen.get(key) == stamp:
                            continue
                        seen[key] = stamp
                        try:
                            with open(path) as f:
                                texts = sorted(n.get("text", "")
                                               for n in json.load(f)["notes"])
                        except (OSError, ValueError, KeyError) as e:
                            texts = f"<{type(e).__name__}>"
                        rel = os.path.relpath(path, store)
                        self.add(f"{c.host} {rel}: {texts}")

    def add(self, entry):
        # A run of versions with the same notes is one line and a count.
        if self.lines and self.lines[-1][1] == entry:
            self.lines[-1][2] += 1
        else:
            self.lines.append([time.monotonic() - self.started, entry, 0])

    def close(self):
        self.stop.set()
        self.thread.join(5)

    def tail(self, count=80):
        return "\n".join(f"{t:7.2f}s {entry}" + (f"  (and {n} more writes alike)" if n else "")
                         for t, entry, n in self.lines[-count:])


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def both(*calls):
    """Runs the calls at the same time; re-raises the first failure."""
    errors = []

    def run(call):
        try:
            call()
        except BaseException as e:  # handed to the caller's thread
            errors.append(e)
    threads = [threading.Thread(target=run, args=(c,)) for c in calls]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    if errors:
        raise errors[0]


class SyncthingSoakTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("syncthing") is None:
            raise unittest.SkipTest("syncthing is not installed")
        if subprocess.run(["syncthing", "--version"], capture_output=True).returncode != 0:
            raise unittest.SkipTest("syncthing does not run here")
        self.seconds = float(os.environ.get("QUILLMOTE_SOAK_SECONDS", "60"))

    def test_two_computers_through_syncthing(self):
        root = tempfile.mkdtemp(prefix="quillmote-syncthing-")
        self.addCleanup(shutil.rmtree, root, True)
        st_a, st_b = Syncthing(root, "laptop"), Syncthing(root, "desktop")
        st_a.configure(st_b)
        st_b.configure(st_a)
        os.makedirs(os.path.join(st_a.folder, "Quillmote"))
        with open(os.path.join(st_a.folder, "Quillmote", "notes.json"), "w") as f:
            json.dump({"version": 1, "notes": START}, f)
        try:
            with Session() as sa, Session() as sb:
                try:
                    self.soak(Computer(sa, st_a, "laptop"), Computer(sb, st_b, "desktop"))
                except AssertionError as e:
                    if not hasattr(self, "history"):
                        raise
                    raise AssertionError(f"{e}\n{self.report_all()}") from None
        except BaseException:
            for st in (st_a, st_b):
                print(f"--- syncthing {st.name} ---\n{st.log()}")
            raise
        finally:
            for st in (st_a, st_b):
                st.stop()

    def soak(self, lap, desk):
        self.computers = (lap, desk)
        for st in (lap.sync, desk.sync):
            st.start()
        lap.s.wait_until(lambda: lap.sync.connected() and desk.sync.connected(), 60,
                         "the two Syncthings to connect")
        lap.s.wait_until(lambda: desk.texts() == lap.texts(), 60, "the first sync")
        for c in (lap, desk):
            c.start()
        self.history = History(self.computers)
        self.addCleanup(self.history.close)
        for c in (lap, desk):
            c.s.wait_until(lambda: len(c.s.windows()) == len(START), 30,
                           f"the notes on the {c.host}")

        # What each note must end with, word by word.
        want = {n["text"]: n["text"] for n in START}
        clash = {}
        gone = {"doomed", "doomed2"}

        lap.delete("doomed")
        del want["doomed"]
        self.arrives(desk, lambda: "doomed" not in desk.titles(), "the deletion")

        started = time.monotonic()
        paused_at = started + 0.4 * self.seconds
        spell_done = False
        for r in range(1, 500):
            if time.monotonic() - started >= self.seconds:
                break
            words = {"laptop": f" l{r}", "desktop": f" d{r}"}
            both(lambda: lap.type_into("laptop", words["laptop"]),
                 lambda: desk.type_into("desktop", words["desktop"]))
            for label, word in words.items():
                want[label] += word
            # One at a time into the shared note, each waiting for the other's word.
            writer, reader = (lap, desk) if r % 2 else (desk, lap)
            word = f" s{r}{writer.host[0]}"
            writer.type_into("shared", word)
            want["shared"] += word
            self.arrives(reader, lambda: want["shared"] in reader.titles(),
                         f"shared word {word!r}")

            if not spell_done and time.monotonic() >= paused_at:
                spell_done = True
                clash = self.paused_spell(lap, desk, want)
        if not spell_done:
            clash = self.paused_spell(lap, desk, want)
        last_key = time.monotonic()

        # Settled: both files equal, no copy left, and then no more writes.
        def settled():
            return (lap.notes() is not None and lap.stamp() and desk.stamp()
                    and read_bytes(lap.path) == read_bytes(desk.path)
                    and not lap.stray_copies() and not desk.stray_copies())
        try:
            lap.s.wait_until(settled, 120, "both files equal with no copy left")
        except AssertionError as e:
            self.fail(str(e))
        stamps = (lap.stamp(), desk.stamp())
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < 10:
            time.sleep(0.25)
            if (lap.stamp(), desk.stamp()) != stamps:
                self.fail(f"still written {time.monotonic() - last_key:.1f}s after the last "
                          "keystroke")
        print(f"soak: {r - 1} rounds; files settled "
              f"{quiet_since - last_key:.1f}s after the last keystroke")

        for c in (lap, desk):
            texts = c.texts()
            detail = f"on the {c.host}"
            for label in ("shared", "laptop", "desktop", "untouched"):
                self.assertEqual([t for t in texts if t.split(" ")[0] == label], [want[label]],
                                 f"note {label!r} {detail}")
            clashes = sorted(t for t in texts if t.split(" ")[0] == "clash")
            self.assertEqual(clashes, sorted(clash.values()),
                             f"the note typed into on both sides while apart {detail}")
            for label in gone:
                self.assertNotIn(label, texts, f"deleted note back {detail}")
            self.assertEqual(len(texts), len(want) + len(clash), f"notes {detail}")
            self.assertEqual(c.titles(), texts, f"windows and file differ {detail}")

    def paused_spell(self, lap, desk, want):
        """Both type while the connection is paused; the desktop deletes a note."""
        for st in (lap.sync, desk.sync):
            st.set_paused(True)
        lap.s.wait_until(lambda: not lap.sync.connected() and not desk.sync.connected(), 30,
                         "the connection to pause")
        clash = {"laptop": "clash", "desktop": "clash"}
        desk.delete("doomed2")
        del want["doomed2"]
        for k in range(1, 4):
            words = {c.host: f" {c.host[0]}p{k}" for c in (lap, desk)}
            both(lambda: lap.type_into("laptop", words["laptop"]),
                 lambda: desk.type_into("desktop", words["desktop"]))
            both(lambda: lap.type_into("clash", f" cl{k}"),
                 lambda: desk.type_into("clash", f" cd{k}"))
            for host, word in words.items():
                want[host] += word
            clash["laptop"] += f" cl{k}"
            clash["desktop"] += f" cd{k}"
        for c in (lap, desk):
            c.s.wait_until(lambda: clash[c.host] in c.texts(), 15, f"saved on the {c.host}")
        for st in (lap.sync, desk.sync):
            st.set_paused(False)
        lap.s.wait_until(lambda: lap.sync.connected() and desk.sync.connected(), 60,
                         "the connection to resume")
        for c in (lap, desk):
            self.arrives(c, lambda: sorted(clash.values()) == sorted(
                t for t in c.titles() if t.startswith("clash")), "both sides' clash notes")
        del want["clash"]
        return clash

    def arrives(self, c, predicate, what):
        try:
            c.s.wait_until(predicate, 60, f"{what} on the {c.host}")
        except AssertionError as e:
            self.fail(str(e))

    @staticmethod
    def report(*computers):
        lines = []
        for c in computers:
            lines.append(f"{c.host} file: {c.texts()}")
            lines.append(f"{c.host} windows: {c.titles()}")
            lines.append(f"{c.host} copies outside merged/: {c.stray_copies()}")
            store = os.path.dirname(c.path)
            lines.append(f"{c.host} store folder: {sorted(os.listdir(store))}")
        return "\n".join(lines)

    def report_all(self):
        lines = [self.report(*self.computers), "versions of the files, oldest first "
                 "(seconds since the programs started):", self.history.tail()]
        for c in self.computers:
            lines.append(f"syncthing {c.host} saw (UTC {time.strftime('%H:%M:%S', time.gmtime())}"
                         f" now):")
            lines += c.sync.changes()[-40:]
        return "\n".join(lines)


if __name__ == "__main__":
    main()
