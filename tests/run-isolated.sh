#!/usr/bin/env bash
# Runs one test binary with a fresh HOME and XDG folders, removed afterwards.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quillmote-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QUILLMOTE_CLOUD_DIR
"$@"
