#!/usr/bin/env bash
# The download, made twice from the same commit in two build folders of
# different names, with different time zones and umasks, has the same bytes,
# and holds what a user needs and nothing more: the i686 remote.exe (never
# the receiver test double), README.txt and LICENSE.txt with CR LF line ends.
# Usage: release-twice.sh (scripts/test runs it). The two folders are kept,
# so a later run rebuilds only what changed.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

start=$(date +%s)
first=$(TZ=UTC0 "$ROOT/scripts/release" "$ROOT/build/release-check-a") || exit 1
second=$(umask 077 && TZ=JST-9 "$ROOT/scripts/release" "$ROOT/build/release-check-second") || exit 1
seconds=$(($(date +%s) - start))

version=$(sed -nE 's/^project\(TelvoRemote VERSION ([0-9.]+).*/\1/p' "$ROOT/CMakeLists.txt")
[ "$(basename "$first")" = "telvo-remote-$version-win32.zip" ] || fail "the zip is named $(basename "$first")"
cmp "$first" "$second" || fail "two builds from the same commit differ: $first $second"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
[ "$(unzip -Z1 "$first" | tr '\n' ' ')" = "remote.exe README.txt LICENSE.txt " ] ||
    fail "the zip holds: $(unzip -Z1 "$first" | tr '\n' ' ')"
unzip -q "$first" -d "$unpacked" || fail "unzip"

i686-w64-mingw32-objdump -f "$unpacked/remote.exe" | grep -q 'file format pei-i386' ||
    fail "remote.exe is not the i686 build"
# Neither the source nor a build folder may show in the program.
if grep -aqF "$ROOT" "$unpacked/remote.exe"; then fail "remote.exe holds the path $ROOT"; fi

for text in README LICENSE; do
    file="$unpacked/$text.txt"
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text.txt does not end with CR LF"
    if grep -qE $'(^|[^\r])$' "$file"; then fail "$text.txt has a line without CR LF"; fi
done
# The texts as written, but for the line ends and a byte order mark.
as_written() { tr -d '\r' <"$1" | LC_ALL=C sed $'1s/^\xef\xbb\xbf//'; }
as_written "$unpacked/README.txt" | cmp -s - "$ROOT/README.md" || fail "README.txt is not README.md"
as_written "$unpacked/LICENSE.txt" | cmp -s - "$ROOT/LICENSE" || fail "LICENSE.txt is not LICENSE"

[ $failed -eq 0 ] && echo "$(basename "$first"): $(stat -c %s "$first") bytes, the same from both builds ($seconds s)"
exit $failed
