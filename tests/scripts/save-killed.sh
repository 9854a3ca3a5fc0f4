#!/usr/bin/env bash
# Kills a process that saves remote.ini over and over at random moments:
# afterwards the file is always one of the two versions it saves, complete.
# A killed save may leave its temporary file; the next save replaces it.
#   save-killed.sh native|wine ROUNDS MAX_DELAY_MS TOOL...
set -u
MODE=$1
ROUNDS=$2
MAX_DELAY_MS=$3
shift 3
TOOL=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/settings-common.sh"

work=$(mktemp -d /tmp/remote-killed.XXXXXX)
trap 'rm -rf "$work"' EXIT
folder=$(tool_folder "$work")
PROFILES=300

tool save "$folder" $PROFILES A || fail "the first save failed"
declare -A seen=()
for round in $(seq 1 "$ROUNDS"); do
    "${TOOL[@]}" loop "$folder" $PROFILES &
    saver=$!
    delay=$((RANDOM % MAX_DELAY_MS))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$saver" 2>/dev/null
    wait "$saver" 2>/dev/null
    state=$(tool_check "$folder" $PROFILES) || fail "round $round (after ${delay} ms): remote.ini is $state"
    seen[$state]=1
done
echo "after $ROUNDS kills remote.ini was always complete; versions seen: ${!seen[*]}"

tool save "$folder" $PROFILES B || fail "a save after the kills failed"
[ ! -e "$work/remote.ini.tmp" ] || fail "the temporary file outlived a successful save"
echo "ok"
