#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed command line from another
# folder: it must find its signature files under PREFIX/share/quendrix and carry its man page.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
fail() { echo "installed tree: $*" >&2; exit 1; }
[ -x "$work/prefix/bin/quendrix" ] || fail "no bin/quendrix"
[ -f "$work/prefix/share/quendrix/KSWExt2.dll" ] || fail "no share/quendrix/KSWExt2.dll"
[ -f "$work/prefix/share/man/man1/quendrix.1" ] || fail "no share/man/man1/quendrix.1"
mkdir "$work/elsewhere" "$work/elsewhere/out"
cd "$work/elsewhere"
head -c $((64 * 512)) /dev/zero > card.img
"$work/prefix/bin/quendrix" -V | grep -q '^quendrix ' || fail "-V"
"$work/prefix/bin/quendrix" types video | grep -qi 'mp4' || fail "types video"
"$work/prefix/bin/quendrix" -q photo card.img --dest out > photo.txt || fail "photo: $(cat photo.txt)"
grep -q 'Photo Search: 0 files' photo.txt || fail "photo said: $(cat photo.txt)"
# Without its signature files the program names the one it misses.
rm "$work/prefix/share/quendrix/KSWExt2.dll"
if "$work/prefix/bin/quendrix" types video 2> err.txt; then fail "ran without signature files"; fi
grep -q "KSWExt2.dll" err.txt || fail "missing file not named: $(cat err.txt)"
echo "installed tree works"
