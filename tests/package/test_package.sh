#!/usr/bin/env bash
# Builds the .deb from a build tree and checks it:
#   test_package.sh BUILD-DIR VERSION
# Fails on a missing file, a missing dependency or any lintian error.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v lintian >/dev/null; then
    [[ "$(uname)" == Darwin ]] && { echo "lintian is missing: skipped on macOS"; exit 0; }
    fail "lintian is missing (scripts/setup.sh --test installs it)"
fi

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb="$work/quillmote_${version}_${arch}.deb"
[[ -f "$deb" ]] || fail "no $deb; cpack made: $(ls "$work")"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
    ./usr/bin/quillmote
    ./usr/share/applications/quillmote.desktop
    ./usr/share/icons/hicolor/scalable/apps/quillmote.svg
    ./usr/share/metainfo/io.example.Quillmote.metainfo.xml
    ./usr/share/man/man1/quillmote.1.gz
    ./usr/share/doc/quillmote/copyright
    ./usr/share/doc/quillmote/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quillmote.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# The update check's fetch module, in the program's own folder of the lib folder.
grep -qE '^\./usr/lib/([^/]+/)?quillmote/quillmote_fetch\.so$' <<<"$contents" ||
    fail "the package lacks the update check's fetch module"

# Every PNG icon has the size of its folder.
dpkg-deb -x "$deb" "$work/root"
for png in "$work"/root/usr/share/icons/hicolor/*/apps/quillmote.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    file "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "$png is not a $size PNG: $(file "$png")"
done
# The manual page names every command the program accepts.
help=$("$build/src/app/quillmote" --help)
for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
    zcat "$work/root/usr/share/man/man1/quillmote.1.gz" | grep -qF -- "${option//-/\\-}" ||
        fail "the manual page does not describe $option"
done

info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
[[ -n "$depends" ]] || fail "no Depends field"
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 \
               qt6-image-formats-plugins; do
    grep -qE "(^|, )${package}[ ,(]|(^|, )${package}\$" <<<"$depends" ||
        fail "Depends lacks $package: $depends"
done
grep -q "^ Package: quillmote$" <<<"$info" || fail "package name: $info"
grep -q "^ Version: ${version}$" <<<"$info" || fail "version: $info"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then
    fail "lintian reports errors"
fi
echo "package ok: $(basename "$deb")"
