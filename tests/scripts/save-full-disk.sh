#!/usr/bin/env bash
# A save onto a full disk: the save reports the error, remote.ini keeps its
# old contents byte for byte, no temporary file is left, and a later save
# succeeds once there is room. Needs root to mount a small tmpfs; exits 77
# (skipped) without it.
#   save-full-disk.sh native|wine TOOL...
set -u
MODE=$1
shift
TOOL=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/settings-common.sh"

disk=$(mktemp -d /tmp/remote-full-disk.XXXXXX)
old=$(mktemp /tmp/remote-old.XXXXXX)
errors=$(mktemp /tmp/remote-errors.XXXXXX)
if ! mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null; then
    rmdir "$disk"
    rm -f "$old" "$errors"
    echo "cannot mount a tmpfs here (not root?): skipped"
    exit 77
fi
trap 'umount "$disk"; rmdir "$disk"; rm -f "$old" "$errors"' EXIT
folder=$(tool_folder "$disk")

tool save "$folder" 5 A || fail "the first save failed"
cp "$disk/remote.ini" "$old"

# Fill the disk, then save a larger file.
dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1
tool save "$folder" 50 B 2>"$errors"
rc=$?
message=$(tr -d '\r' <"$errors")
echo "save on a full disk: exit $rc, $message"
[ $rc -eq 3 ] || fail "expected the save to fail with memory unchanged (exit 3), got $rc"
echo "$message" | grep -q 'remote.ini' || fail "the message does not name the file"
cmp -s "$old" "$disk/remote.ini" || fail "remote.ini changed"
[ ! -e "$disk/remote.ini.tmp" ] || fail "a temporary file was left behind"
[ "$(tool_check "$folder" 5)" = A ] || fail "remote.ini does not read as the old settings"

rm -f "$disk/filler"
tool save "$folder" 50 B || fail "the save failed with room on the disk"
[ "$(tool_check "$folder" 50)" = B ] || fail "the new settings were not written"
[ ! -e "$disk/remote.ini.tmp" ] || fail "a temporary file was left behind"
echo "ok"
