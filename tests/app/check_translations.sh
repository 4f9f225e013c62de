#!/usr/bin/env bash
# Fails when a text of the sources lacks a finished translation in any of
# translations/*.ts (the .ts files are refreshed from the sources first, in a
# copy), or when the launcher entry or the AppStream summary lacks a language.
#   check_translations.sh SOURCE-DIR
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=/usr/lib/qt6/bin
lupdate=$(command -v lupdate || echo $bin/lupdate)
lrelease=$(command -v lrelease || echo $bin/lrelease)
status=0

languages=()
for ts in "$root"/translations/quillmote_*.ts; do
    lang=$(basename "$ts" .ts)
    lang=${lang#quillmote_}
    languages+=("$lang")
    cp "$ts" "$work/"
    (cd "$root" && "$lupdate" -silent -locations none -no-obsolete -source-language en src \
        -ts "$work/$(basename "$ts")") 2>/dev/null
    report=$("$lrelease" "$work/$(basename "$ts")" -qm "$work/$lang.qm" 2>&1)
    echo "$lang: $(grep -o 'Generated.*' <<<"$report")"
    if ! grep -q ' 0 unfinished)' <<<"$report" || grep -q 'untranslated' <<<"$report"; then
        echo "FAIL: $lang has unfinished translations:" >&2
        grep -B1 -A2 'type="unfinished"' "$work/$(basename "$ts")" | grep '<source>' >&2 || true
        status=1
    fi
done
[[ " ${languages[*]} " == *" de "* && " ${languages[*]} " == *" fr "* ]] ||
    { echo "FAIL: German and French translations expected, found: ${languages[*]}" >&2; status=1; }

# Each translatable key of the launcher entry, in each group, in each language.
desktop="$root/resources/quillmote.desktop"
for lang in "${languages[@]}"; do
    missing=$(awk -v lang="$lang" -F= '
        /^\[/ { group = $0 }
        /^(Name|GenericName|Comment|Keywords)=/ { want[group "|" $1] = 1 }
        $1 ~ "\\[" lang "\\]$" { key = $1; sub(/\[.*/, "", key); have[group "|" key] = 1 }
        END { for (k in want) if (!(k in have)) print k }' "$desktop")
    if [[ -n "$missing" ]]; then
        echo "FAIL: $desktop lacks $lang for: $missing" >&2
        status=1
    fi
    grep -q "<summary xml:lang=\"$lang\">" "$root/resources/io.example.Quillmote.metainfo.xml" ||
        { echo "FAIL: the AppStream summary lacks $lang" >&2; status=1; }
done
exit $status
