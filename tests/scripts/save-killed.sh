#!/usr/bin/env bash
# Kills a process that saves remote.ini over and over at random moments, each
# save a run of the program (settings_tool: a store loads remote.ini, then
# saves): afterwards the file is always one of the two versions it saves,
# complete, and no backup was ever made, since every run found a file that an
# earlier run wrote, whole. A killed save may leave its temporary file; the
# next save replaces it. The random delay starts once the process is up (it
# says so), so the kills land in its runs, not in the start of the process.
#   save-killed.sh native|wine ROUNDS MAX_DELAY_MS TOOL...
set -u
MODE=$1
ROUNDS=$2
MAX_DELAY_MS=$3
shift 3
TOOL=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/settings-common.sh"

work=$(mktemp -d /tmp/remote-killed.XXXXXX)
started=$(mktemp -u /tmp/remote-killed-started.XXXXXX)
mkfifo "$started"
trap 'rm -rf "$work" "$started"' EXIT
folder=$(tool_folder "$work")
PROFILES=300

no_backups() {
    ! compgen -G "$work/*.bak" >/dev/null || fail "$1: a backup was made: $(cd "$work" && ls -A)"
}

tool save "$folder" $PROFILES A || fail "the first save failed"
declare -A seen=()
left=0
for round in $(seq 1 "$ROUNDS"); do
    "${TOOL[@]}" loop "$folder" $PROFILES >"$started" &
    saver=$!
    exec 3<"$started"
    read -r -t 300 line <&3 || fail "round $round: the saving process did not start"
    delay=$((RANDOM % MAX_DELAY_MS))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$saver" 2>/dev/null
    wait "$saver" 2>/dev/null
    exec 3<&-
    state=$(tool_check "$folder" $PROFILES) || fail "round $round (after ${delay} ms): remote.ini is $state"
    seen[$state]=1
    no_backups "round $round (after ${delay} ms)"
    compgen -G "$work/*.tmp" >/dev/null && left=$((left + 1))
done
echo "after $ROUNDS kills remote.ini was always complete, and no backup was made; versions seen: ${!seen[*]};" \
    "a temporary file was there after $left of the kills"

tool save "$folder" $PROFILES B || fail "a save after the kills failed"
[ ! -e "$work/remote.ini.tmp" ] || fail "the temporary file outlived a successful save"
no_backups "the save after the kills"
echo "ok"
