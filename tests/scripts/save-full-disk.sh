#!/usr/bin/env bash
# Saves onto a full disk, each made by a run of the program (settings_tool: a
# store loads remote.ini, then the close saves): the save reports the error,
# remote.ini keeps its old contents byte for byte, no temporary file and no
# backup is left, and a later save succeeds once there is room. Both saves a
# user meets: over the file an earlier run wrote (replaced in one step), and
# over a file edited by hand (kept as a backup first: the backup is what finds
# no room, and remote.ini is not touched). Needs root to mount a small tmpfs;
# exits 77 (skipped) without it.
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

fill_disk() {
    dd if=/dev/zero of="$disk/filler" bs=4k >/dev/null 2>&1
}

# The files on the disk besides the filler, as one line.
files_on_disk() {
    (cd "$disk" && ls -A | grep -v -x filler | sort | tr '\n' ' ')
}

# One save that must fail with memory unchanged and leave remote.ini as it
# was and no other file: "save_refused what PROFILES A|B".
save_refused() {
    local what=$1 rc message
    shift
    tool save "$folder" "$@" 2>"$errors"
    rc=$?
    message=$(tr -d '\r' <"$errors")
    echo "$what: exit $rc, $message"
    [ $rc -eq 3 ] || fail "$what: expected the save to fail with memory unchanged (exit 3), got $rc"
    echo "$message" | grep -q 'remote.ini' || fail "$what: the message does not name the file"
    cmp -s "$old" "$disk/remote.ini" || fail "$what: remote.ini changed"
    [ "$(files_on_disk)" = "remote.ini " ] || fail "$what: files left beside remote.ini: $(files_on_disk)"
}

# Over the file an earlier run wrote.
tool save "$folder" 5 A || fail "the first save failed"
cp "$disk/remote.ini" "$old"
fill_disk
save_refused "save on a full disk" 50 B
[ "$(tool_check "$folder" 5)" = A ] || fail "remote.ini does not read as the old settings"

rm -f "$disk/filler"
tool save "$folder" 50 B || fail "the save failed with room on the disk"
[ "$(tool_check "$folder" 50)" = B ] || fail "the new settings were not written"
[ "$(files_on_disk)" = "remote.ini " ] || fail "files left beside remote.ini: $(files_on_disk)"

# Over a file edited by hand: its backup finds no room.
printf '; edited by hand\r\n' >>"$disk/remote.ini"
cp "$disk/remote.ini" "$old"
fill_disk
save_refused "save of a file edited by hand on a full disk" 5 A
grep -q 'could not be kept' "$errors" || fail "the message does not say that the backup failed"

rm -f "$disk/filler"
tool save "$folder" 5 A || fail "the save of a file edited by hand failed with room on the disk"
[ "$(tool_check "$folder" 5)" = A ] || fail "the new settings were not written over the file edited by hand"
cmp -s "$old" "$disk/remote.ini.bak" || fail "the file edited by hand was not kept as remote.ini.bak"
[ "$(files_on_disk)" = "remote.ini remote.ini.bak " ] || fail "files left beside remote.ini: $(files_on_disk)"
echo "ok"
