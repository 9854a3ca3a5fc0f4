#!/usr/bin/env bash
# Makes the release zip from a built remote.exe; CMake's release_zip target
# calls it (scripts/release is the command):
#   release-zip.sh OUTPUT.zip STAGING_FOLDER SOURCE_FOLDER REMOTE_EXE
# The zip holds remote.exe, the user's guide docs/guide.md as README.txt
# (plain text) and Guide.html, LICENSE.txt, and the guide's pictures in the
# folder pictures/, in this order; the texts have CR LF line ends so that
# Notepad shows them. The same inputs give the same bytes: every entry carries
# the time of the last commit (SOURCE_DATE_EPOCH when set) read as UTC, the
# same permissions, and no extra fields (zip -X: no Unix times, owners or
# groups).
set -euo pipefail
zip_file=$1 staging=$2 source=$3 program=$4

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    epoch=$SOURCE_DATE_EPOCH
else
    epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)
fi
if [ -z "$epoch" ]; then
    echo "release-zip: no commit time in $source; set SOURCE_DATE_EPOCH" >&2
    exit 1
fi

# Text for Notepad: CR LF line ends, and a UTF-8 byte order mark only when the
# text is not plain ASCII (without it, Notepad before Windows 10 would read
# UTF-8 as the ANSI code page).
as_windows_text() {
    if LC_ALL=C grep -q '[^[:print:][:space:]]' "$1"; then printf '\357\273\277'; fi
    sed -e 's/\r$//' -e 's/$/\r/' "$1"
}

# The guide in one of the converter's forms: text, html FOLDER, pictures.
guide() { python3 "$source/scripts/lib/guide.py" "$1" "$source/docs/guide.md" "${@:2}"; }

rm -rf "$staging"
mkdir -p "$staging/pictures"
cp "$program" "$staging/remote.exe"
guide text >"$staging/text.tmp"
guide html pictures >"$staging/html.tmp"
as_windows_text "$staging/text.tmp" >"$staging/README.txt"
as_windows_text "$staging/html.tmp" >"$staging/Guide.html"
rm "$staging/text.tmp" "$staging/html.tmp"
as_windows_text "$source/LICENSE" >"$staging/LICENSE.txt"
shown=$(guide pictures)
pictures=()
for picture in $shown; do
    cp "$source/docs/$picture" "$staging/pictures/$picture"
    pictures+=("pictures/$picture")
done
chmod 0644 "$staging"/*.* "$staging"/pictures/*
TZ=UTC0 touch -d "@$epoch" "$staging"/* "$staging"/pictures/*

rm -f "$zip_file"
(cd "$staging" && TZ=UTC0 zip -X -D -q -9 "$zip_file" remote.exe README.txt Guide.html LICENSE.txt "${pictures[@]}")
