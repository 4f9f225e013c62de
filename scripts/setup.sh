#!/usr/bin/env bash
# Installs what Quillmote's build (and, with --test, its tests) needs from
# Debian's packages (--bench: also what the benchmarks compare against).
# Quiet and quick when everything is already there.
set -euo pipefail

build_pkgs=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
            qt6-image-formats-plugins qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
            libxkbcommon-dev libxcb1-dev fonts-dejavu-core pkg-config libenchant-2-dev hunspell-en-us
            dpkg-dev file qt6-translations-l10n)
test_pkgs=(clang xvfb xauth xdotool openbox x11-utils libreoffice-writer-nogui appstream
           desktop-file-utils python3 imagemagick hunspell-de-de xclip lintian xcompmgr
           dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi gir1.2-glib-2.0
           syncthing)
# Only the benchmarks run it: another sticky-notes program to measure against.
bench_pkgs=(xpad)

want=("${build_pkgs[@]}")
[[ "${1:-}" == "--test" || "${1:-}" == "--bench" ]] && want+=("${test_pkgs[@]}")
[[ "${1:-}" == "--bench" ]] && want+=("${bench_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
