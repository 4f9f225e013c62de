"""A note let go settles onto the grid and against its neighbour."""

import unittest

from quillmote_e2e import Session, main

SCREEN_H = 900


def note(uuid, x, y, w=240, h=220):
    return {"id": uuid, "text": "", "x": x, "y": y, "w": w, "h": h, "colorIndex": 0,
            "fontName": "System", "fontSize": 14}


class SnappingTest(unittest.TestCase):
    def test_drag_settles_on_grid_then_against_neighbour(self):
        with Session() as s:
            left = note("11111111-1111-4111-8111-111111111111", 100, 400)
            right = note("22222222-2222-4222-8222-222222222222", 800, 400)
            s.write_notes([left, right])
            s.start()
            s.wait_until(lambda: len(s.windows()) == 2, 15, "two note windows")

            def frame_of(uuid):
                notes = s.read_notes() or []
                return next((n for n in notes if n["id"] == uuid), None)

            # Qt's y of the right note's top edge: 900 - (400 + 220) = 280.
            grab = (800 + 150, 280 + 15)
            s.drag(grab, (grab[0] - 263, grab[1] + 57))
            # 800 - 263 = 537 -> 540; the top 620 - 57 = 563 -> 560 on the 20-point grid.
            moved = s.wait_until(lambda: (f := frame_of(right["id"])) and f["x"] != 800 and f, 20,
                                 "the settled frame")
            self.assertEqual(moved["x"] % 20, 0, moved)
            self.assertEqual((moved["y"] + moved["h"]) % 20, 0, moved)
            self.assertEqual((moved["x"], moved["y"]), (540, 340))

            # Let go 10 points right of the left note (its right edge is 340): the grid takes it
            # to 360, the magnet pulls it back to an 8-point gap, tops aligned.
            top_qt = SCREEN_H - (moved["y"] + moved["h"])
            grab = (moved["x"] + 150, top_qt + 15)
            target_x = 350
            s.drag(grab, (grab[0] + (target_x - moved["x"]), grab[1] + (moved["y"] - 400)))
            settled = s.wait_until(
                lambda: (f := frame_of(right["id"])) and f["x"] < 500 and f, 20, "the pull")
            self.assertEqual(settled["x"], 340 + 8, settled)
            self.assertEqual(settled["y"] + settled["h"], 620, settled)


if __name__ == "__main__":
    main()
