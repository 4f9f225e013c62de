#!/usr/bin/env bash
# Refreshes translations/quillmote_<lang>.ts from the texts in the sources: new
# texts arrive unfinished, vanished ones are dropped. Translate the unfinished
# ones (Qt Linguist or a text editor) before committing; the translations test
# fails while any is left.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -source-language en src \
    -ts translations/quillmote_de.ts translations/quillmote_fr.ts
