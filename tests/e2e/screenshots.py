"""Screenshots of the real program for the README and the AppStream metadata.

    screenshots.py OUTPUT-FOLDER

Starts Quillmote under Xvfb and openbox (see quillmote_e2e.Session) with a
sample store: notes of several colours, one folded, one translucent, one with a
picture and a list. Writes OUTPUT-FOLDER/notes.png, then opens the command menu
from a note's top bar and writes OUTPUT-FOLDER/command-menu.png. Fails when
the program does not show what the pictures are meant to show.
"""

import base64
import os
import struct
import subprocess
import sys
import time
import zlib

from quillmote_e2e import Session

SCREEN_W, SCREEN_H = 1280, 800


def png(width, height, pixel):
    """A PNG file (RGB) whose pixel (x, y) -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def landscape(x, y):
    """A small evening landscape: sky, sun, two hills, a lake."""
    w, h = 220, 120
    if (x - 150) ** 2 + (y - 48) ** 2 < 15 ** 2:
        return (255, 214, 120)
    hill = 78 - 22 * (1 - ((x - 60) / 90) ** 2) if abs(x - 60) < 90 else 78
    hill2 = 84 - 16 * (1 - ((x - 170) / 70) ** 2) if abs(x - 170) < 70 else 84
    if y > 96:
        return (70, 110 + (y - 96), 160)
    if y > min(hill, hill2):
        return (72, 128, 84) if y > hill else (96, 150, 96)
    t = y / h
    return (int(250 - 90 * t), int(170 - 40 * t), int(150 + 60 * t)) if w else (0, 0, 0)


def flat_rtfd(files):
    """The flat RTFD form of a folder holding files (name -> bytes)."""
    u32 = lambda n: struct.pack("<I", n)
    names = [name.encode() for name in files]
    out = b"rtfd" + u32(0) + u32(3) + u32(len(files))
    out += b"".join(u32(len(n)) + n for n in names)
    out += b"".join(u32(8 + len(data)) for data in files.values())
    out += b"".join(u32(1) + u32(len(data)) + data for data in files.values())
    return out


PICTURE_RTF = rb"""{\rtf1\ansi\ansicpg1252\cocoartf2709
{\fonttbl\f0\fswiss\fcharset0 Helvetica;}
{\colortbl;\red255\green255\blue255;}
{\*\listtable{\list\listtemplateid1\listhybrid{\listlevel\levelnfc23\levelnfcn23\leveljc0\leveljcn0\levelfollow0\levelstartat1\levelspace360\levelindent0{\*\levelmarker \{disc\}}{\leveltext\leveltemplateid1\'01\uc0\u8226 ;}{\levelnumbers;}\fi-360\li720\lin720 }{\listname ;}\listid1}}
{\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}
\pard\pardirnatural\partightenfactor0
\f0\b\fs28 \cf0 Trip to the lake\b0 \
{{\NeXTGraphic sunset.png \width3300 \height1800 \appleattachmentpadding0 \appleembedtype0 \appleaqc
}@AC@}\
\pard\li360\fi-360\pardirnatural\partightenfactor0
\ls1\ilvl0\cf0 {\listtext \uc0\u8226  }Sandwiches\
{\listtext \uc0\u8226  }Sun hat\
{\listtext \uc0\u8226  }Camera\
}""".replace(b"@AC@", b"\xac")  # the raw byte that follows an attachment


def note(ident, text, x, top, w, h, color, **extra):
    """A note record; top is the distance of its top edge from the screen's top."""
    record = {"id": ident, "text": text, "x": x, "y": SCREEN_H - top - h, "w": w, "h": h,
              "colorIndex": color, "fontName": "System", "fontSize": 14}
    record.update(extra)
    return record


def sample_notes():
    picture = flat_rtfd({"TXT.rtf": PICTURE_RTF, "sunset.png": png(220, 120, landscape)})
    return [
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E01",
             "Quillmote\n\nNotes that float on the desktop.\nWrite, color, fold, export.",
             60, 60, 280, 190, 0),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E02",
             "Trip to the lake\n\nSandwiches\nSun hat\nCamera", 380, 60, 300, 330, 2,
             rtfd=base64.b64encode(picture).decode()),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E03",
             "Call the plumber\nTuesday, 9 o'clock", 60, 290, 280, 160, 1),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E04",
             "Translucent\n\nThe desktop shows through this note.", 720, 60, 260, 180, 4,
             translucent=True),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E05", "Reading list (folded)", 720, 280, 260, 30,
             3, collapsed=True, expandedHeight=200),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E06",
             "Birthday ideas\n\nBoard game\nConcert tickets", 1020, 60, 220, 200, 5),
        note("0C8E7A2E-1B7A-4C61-9A7E-6D1B2C3D4E07", "Quarterly report: draft by Friday",
             1020, 300, 220, 130, 6),
    ]


def shoot(session, path):
    subprocess.run(["import", "-window", "root", path], env=session.env, check=True, timeout=30)
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (SCREEN_W, SCREEN_H):
        raise AssertionError(f"{path} is not a {SCREEN_W}x{SCREEN_H} PNG")


def main(output):
    os.makedirs(output, exist_ok=True)
    notes = sample_notes()
    with Session(screen=f"{SCREEN_W}x{SCREEN_H}x24") as s:
        # A compositing manager, so that the translucent note shows the desktop
        # (a plain grey one).
        compositor = subprocess.Popen(["xcompmgr"], env=s.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        s.procs.append(compositor)
        s.write_notes(notes)
        s.start()
        s.wait_until(lambda: len(s.windows()) == len(notes), 20, "every note on screen")
        time.sleep(1.5)  # settle, snap and paint
        stored = s.read_notes()
        if stored is not None and len(stored) != len(notes):
            raise AssertionError(f"the program kept {len(stored)} of {len(notes)} notes")
        shoot(s, os.path.join(output, "notes.png"))

        # The command menu from the right-click on the first note's top bar.
        first = notes[0]
        windows = len(s.windows())
        s.click(first["x"] + first["w"] // 2, SCREEN_H - first["y"] - first["h"] + 15, button=3)
        s.wait_until(lambda: len(s.windows()) > windows, 5, "the command menu")
        time.sleep(0.5)
        shoot(s, os.path.join(output, "command-menu.png"))
        s.key("Escape")
    print(f"screenshots written to {output}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: screenshots.py OUTPUT-FOLDER")
    main(sys.argv[1])
