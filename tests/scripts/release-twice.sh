#!/usr/bin/env bash
# The download, made twice from the same commit in two build folders of
# different names, with different time zones and umasks, has the same bytes,
# and holds what a user needs and nothing more: the i686 remote.exe (never
# the receiver test double), the user's guide as README.txt (plain text for
# Notepad) and Guide.html (with the pictures it shows, in pictures/), and
# LICENSE.txt, the texts with CR LF line ends.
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
entries=$(unzip -Z1 "$first" | tr '\n' ' ')
[[ "$entries" =~ ^"remote.exe README.txt Guide.html LICENSE.txt "(pictures/[a-z0-9-]+\.png\ )+$ ]] ||
    fail "the zip holds: $entries"
unzip -q "$first" -d "$unpacked" || fail "unzip"

i686-w64-mingw32-objdump -f "$unpacked/remote.exe" | grep -q 'file format pei-i386' ||
    fail "remote.exe is not the i686 build"
# Neither the source nor a build folder may show in the program.
if grep -aqF "$ROOT" "$unpacked/remote.exe"; then fail "remote.exe holds the path $ROOT"; fi

for text in README.txt Guide.html LICENSE.txt; do
    file="$unpacked/$text"
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end with CR LF"
    if grep -qE $'(^|[^\r])$' "$file"; then fail "$text has a line without CR LF"; fi
done
# The texts as written, but for the line ends and a byte order mark.
as_written() { tr -d '\r' <"$1" | LC_ALL=C sed $'1s/^\xef\xbb\xbf//'; }
as_written "$unpacked/LICENSE.txt" | cmp -s - "$ROOT/LICENSE" || fail "LICENSE.txt is not LICENSE"

# README.txt is for Notepad: ASCII, or UTF-8 with a byte order mark, and none
# of the guide's markup (links, pictures, emphasis, code, headings, tables).
readme="$unpacked/README.txt"
if LC_ALL=C grep -q $'[^\t\r -~]' "$readme"; then
    [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt is not ASCII and has no byte order mark"
    iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "README.txt is not UTF-8"
fi
markup=$(grep -nE '\]\(|!\[|\*\*|`|<!--|^#|^ *\|' "$readme" | head -n 5)
[ -z "$markup" ] || fail "README.txt holds markup: $markup"
# The whole guide: each of its headings, in both forms.
while read -r heading; do
    grep -qxF "$(tr -d '`' <<<"$heading")" <(as_written "$readme") || fail "README.txt lacks the heading $heading"
    grep -qF ">$(sed -E 's/`([^`]*)`/<code>\1<\/code>/g' <<<"$heading")</h" "$unpacked/Guide.html" ||
        fail "Guide.html lacks the heading $heading"
done < <(sed -nE 's/^#+ (.*)/\1/p' "$ROOT/docs/guide.md")

# Guide.html shows the pictures beside it in the zip, every one of them, as
# committed in docs/, and refers to nothing else but its own headings; its
# elements are closed in order.
html="$unpacked/Guide.html"
shown=$(grep -oE 'src="[^"]*"' "$html" | sed -E 's/src="(.*)"/\1/' | sort -u)
zipped=$(unzip -Z1 "$first" | grep '^pictures/' | sort)
[ -n "$shown" ] && [ "$shown" = "$zipped" ] || fail "Guide.html shows: $(echo $shown); the zip holds: $(echo $zipped)"
for picture in $zipped; do
    cmp -s "$unpacked/$picture" "$ROOT/docs/${picture#pictures/}" || fail "$picture is not docs/${picture#pictures/}"
done
elsewhere=$(grep -oE 'href="[^#][^"]*"|url\(' "$html" | head -n 3)
[ -z "$elsewhere" ] || fail "Guide.html refers elsewhere: $elsewhere"
python3 - "$html" <<'CHECK' || fail "Guide.html is not well formed"
import html.parser, sys
VOID = {"meta", "img", "br", "hr", "link", "input"}
class Check(html.parser.HTMLParser):
    stack = []
    def handle_starttag(self, tag, attrs):
        if tag not in VOID: self.stack.append(tag)
    def handle_endtag(self, tag):
        if not self.stack or self.stack.pop() != tag: sys.exit("</%s> closes nothing open, at line %d" % (tag, self.getpos()[0]))
check = Check()
check.feed(open(sys.argv[1], encoding="utf-8").read())
if check.stack: sys.exit("left open: %s" % check.stack)
CHECK

[ $failed -eq 0 ] && echo "$(basename "$first"): $(stat -c %s "$first") bytes, the same from both builds ($seconds s)"
exit $failed
