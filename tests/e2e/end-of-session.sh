#!/usr/bin/env bash
# The end of the Windows session as Wine delivers it: `wineboot -e` sends
# WM_QUERYENDSESSION, then WM_ENDSESSION, to every program of the prefix and
# then ends them, so remote.exe, hidden in the tray, must have written
# remote.ini while it handled the query, and answered yes (wineboot fails
# when a program says no).
# Usage: end-of-session.sh <remote.exe> <avertv32.dll of the double> <work folder>
# wineboot -e ends the virtual desktop too: it is started again at the end.
set -u
remote=$1 double=$2 folder=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "end-of-session: run through scripts/test (it needs the private prefix and display)" >&2
    exit 2
fi

rm -rf "$folder"
mkdir -p "$folder"
cp "$remote" "$double" "$folder/"
printf '# nothing queued: the poll runs idle\r\n' >"$folder/avertv32.script"
# Written by hand: letter case changed, keys missing. The save writes it whole.
printf '[common]\r\nprograms=1\r\n[Prog0]\r\nProgname=Editor\r\n3=one\r\n' >"$folder/remote.ini"

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

(cd "$folder" && exec "$WINELOADER" remote.exe </dev/null >/dev/null 2>&1) &
remote_pid=$!
# The message loop runs once the double logs poll ticks.
for _ in $(seq 1 200); do
    grep -q AVER_IsRemoteDataReady "$folder/avertv32.log" 2>/dev/null && break
    sleep 0.1
done
grep -q AVER_IsRemoteDataReady "$folder/avertv32.log" 2>/dev/null || fail "remote.exe did not start polling"

"$WINELOADER" wineboot -e >/dev/null 2>&1 || fail "wineboot -e failed: a program refused the end of the session"

for _ in $(seq 1 100); do
    kill -0 "$remote_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$remote_pid" 2>/dev/null; then
    fail "remote.exe still runs after the end of the session"
    kill "$remote_pid" 2>/dev/null
fi
wait "$remote_pid" 2>/dev/null

expected() {
    printf '[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n[Applications]\r\nEPAR=0\r\n'
    for button in $(seq 0 34); do printf '%s=\r\n' "$button"; done
    printf '\r\n[Prog0]\r\nProgname=Editor\r\n'
    for button in $(seq 0 34); do
        if [ "$button" = 3 ]; then printf '3=one\r\n'; else printf '%s=\r\n' "$button"; fi
    done
    printf '\r\n'
}
if ! cmp -s <(expected) "$folder/remote.ini"; then
    fail "remote.ini was not saved at the end of the session:"
    diff <(expected | tr -d '\r') <(tr -d '\r' <"$folder/remote.ini") | head -n 20 >&2
fi

# Everything of the prefix has ended: the desktop comes back for what follows.
start_desktop || fail "the virtual desktop did not start again"

[ $failed -eq 0 ] && echo "end of session: remote.ini saved, the answer was yes"
exit $failed
