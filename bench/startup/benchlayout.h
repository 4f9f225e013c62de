// Where the benchmarks put note i: 20 columns 60 apart and 10 rows 70 apart,
// all of it inside a 1440×900 screen, later notes over earlier ones. Kept on
// the screen so that every program compared maps the same windows at the same
// places: Quillmote moves a note found below the screen back onto it, while a
// bare window left there costs the X server nearly nothing.
#pragma once

#include <QPoint>

inline QPoint benchNotePosition(int i)
{
    return {20 + (i % 20) * 60, 40 + ((i / 20) % 10) * 70};
}
