"""Drives the real Quillmote program under Xvfb and a window manager.

Each Session has its own X server, window manager (openbox) and fresh HOME and
XDG folders, so no end-to-end test touches a real user's notes or settings. The
program under test is QUILLMOTE_BIN (set by CTest).
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest


class Session:
    def __init__(self, screen="1440x900x24", window_manager=True):
        self.screen = screen
        self.window_manager = window_manager
        self.binary = os.environ.get("QUILLMOTE_BIN", "quillmote")
        self.procs = []
        self.app = None

    # -- life cycle -------------------------------------------------------
    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="quillmote-e2e-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "QUILLMOTE_CLOUD_DIR", "SESSION_MANAGER")}
        for name in ("home", "config", "data", "cache", "runtime"):
            os.makedirs(os.path.join(self.tmp, name), mode=0o700)
        env.update(HOME=self._p("home"), XDG_CONFIG_HOME=self._p("config"),
                   XDG_DATA_HOME=self._p("data"), XDG_CACHE_HOME=self._p("cache"),
                   XDG_RUNTIME_DIR=self._p("runtime"), QT_QPA_PLATFORM="xcb",
                   XDG_SESSION_TYPE="x11")
        self.env = env
        self._start_x()
        return self

    def __exit__(self, *exc):
        self.stop_app()
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        if exc[0] is not None or os.environ.get("QUILLMOTE_E2E_KEEP"):
            self._dump_logs()
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False

    def _p(self, *parts):
        return os.path.join(self.tmp, *parts)

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(self._p("xvfb.log"), "w"))
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        if self.window_manager:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=open(self._p("wm.log"), "w"))
            self.procs.append(wm)
            self.wait_until(lambda: self._wm_running(), 10, "window manager")

    def _wm_running(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                             capture_output=True, text=True).stdout
        return "window id" in out

    def _dump_logs(self):
        for name in ("app.log", "wm.log", "xvfb.log"):
            path = self._p(name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text = f.read()[-4000:]
                if text.strip():
                    print(f"--- {name} ---\n{text}")

    # -- the program ------------------------------------------------------
    def start(self, *args):
        """Starts the program (the first instance) and returns its Popen."""
        log = open(self._p("app.log"), "a")
        self.app = subprocess.Popen([self.binary, *args], env=self.env, stdout=log, stderr=log)
        return self.app

    def run(self, *args, timeout=20):
        """Runs a further start of the program to its end (a second instance)."""
        return subprocess.run([self.binary, *args], env=self.env, capture_output=True,
                              text=True, timeout=timeout)

    def stop_app(self, timeout=10):
        if self.app is None or self.app.poll() is not None:
            return
        self.app.send_signal(signal.SIGTERM)
        try:
            self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            self.app.kill()
            self.app.wait()

    @property
    def store_folder(self):
        return self._p("data", "Quillmote")

    @property
    def notes_path(self):
        return os.path.join(self.store_folder, "notes.json")

    def write_notes(self, notes):
        os.makedirs(self.store_folder, exist_ok=True)
        with open(self.notes_path, "w") as f:
            json.dump({"version": 1, "notes": notes}, f)

    def read_notes(self):
        """The notes of notes.json, or None while it does not exist or is unreadable."""
        try:
            with open(self.notes_path) as f:
                return json.load(f)["notes"]
        except (OSError, ValueError, KeyError):
            return None

    def processes(self):
        """Pids of running quillmote processes of this session (by HOME)."""
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
                with open(f"/proc/{entry}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                continue
            if comm == "quillmote" and ("HOME=" + self.env["HOME"]).encode() in environ:
                pids.append(int(entry))
        return pids

    # -- X helpers --------------------------------------------------------
    def xdotool(self, *args, check=True):
        out = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True,
                             text=True, timeout=30)
        if check and out.returncode != 0 and out.stderr.strip():
            raise RuntimeError(f"xdotool {args}: {out.stderr.strip()}")
        return out.stdout

    def windows(self):
        """Visible top-level windows of the program, as X window ids."""
        if self.app is None:
            return []
        out = self.xdotool("search", "--onlyvisible", "--pid", self.app.pid, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, window):
        """(x, y, width, height) of a window in root coordinates."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, x, y, button=1, repeat=1):
        self.xdotool("mousemove", "--sync", x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def drag(self, start, end, steps=12, hold=0.05):
        x0, y0 = start
        x1, y1 = end
        self.xdotool("mousemove", "--sync", x0, y0)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.xdotool("mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(hold)
        self.xdotool("mouseup", 1)

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes), read with ImageMagick's import."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, check=True, timeout=30).stdout
        # Binary PPM: "P6", width, height, maximum, then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6":
            raise RuntimeError("import gave no binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return width, height, data[at + 1:at + 1 + width * height * 3]

    def type(self, text, delay_ms=15):
        self.xdotool("type", "--delay", delay_ms, text)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def start_on_host(self, host, *args):
        """Starts the program under a host name of its own, as on another computer."""
        log = open(self._p("app.log"), "a")
        self.app = subprocess.Popen(own_host_command(self.binary, host, *args), env=self.env,
                                    stdout=log, stderr=log)
        return self.app

    def titles(self):
        """{window id: title} of the program's visible windows (a note's title is its first
        line)."""
        found = {}
        for w in self.windows():
            found[w] = self.xdotool("getwindowname", w, check=False).rstrip("\n")
        return found

    def window_titled(self, prefix):
        """The one visible window whose title starts with prefix, else None."""
        hits = [w for w, t in self.titles().items() if t.startswith(prefix)]
        return hits[0] if len(hits) == 1 else None

    def active_window(self):
        out = self.xdotool("getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def click_into_text(self, win):
        """Activates a note's window and puts the cursor at the end of its text."""
        for _ in range(3):
            # Raised first: a window that appeared meanwhile may lie over it.
            self.xdotool("windowactivate", "--sync", win, check=False)
            self.xdotool("windowraise", win, check=False)
            x, y, w, h = self.geometry(win)
            self.click(x + w // 2, y + h - 20)
            try:
                self.wait_until(lambda: self.active_window() == win, 3, "")
                break
            except AssertionError:
                continue
        else:
            active = self.active_window()
            raise AssertionError(
                f"the note {self.titles().get(win)!r} does not take the focus; "
                f"{self.titles().get(active, active)!r} has it")
        self.key("ctrl+End")

    @staticmethod
    def wait_until(predicate, timeout, what="condition", interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out after {timeout}s waiting for {what}")
            time.sleep(interval)


def own_host_command(binary, host, *args):
    """A command line that runs binary under a host name of its own (a UTS namespace):
    the notes folder has one owner per host, as with two computers. Without the
    privilege for that, a user namespace of its own brings it."""
    for unshare in (["unshare", "--uts"], ["unshare", "--user", "--map-root-user", "--uts"]):
        probe = subprocess.run([*unshare, "sh", "-c", "hostname probe"], capture_output=True)
        if probe.returncode == 0:
            return [*unshare, "sh", "-c", 'hostname "$0" && exec "$@"', host, binary, *args]
    raise unittest.SkipTest("no host name of its own for each program (unshare --uts)")


def main():
    unittest.main(verbosity=2)
