#!/usr/bin/env bash
# CPU time that remote.exe costs while it sits in the tray and polls at 20
# ticks a second (RepeatCount=20), measured from Linux (/proc/<pid>/stat,
# user + system), since under Wine GetProcessTimes reports nothing for
# another process. Each case runs alone for the given seconds (default 60):
#   - the receiver double scripted (it appends every call to avertv32.log and
#     looks for new lines of its script on every idle call),
#   - the double unscripted, that is its virtual remote shown and idle,
#   - no receiver library (the poll timer stays off),
#   - minimal_tray.exe, a program that only adds a tray icon, once with a
#     timer that ticks 20 times a second and does nothing.
# The Wine server's time over the same seconds is shown beside: under Wine
# every timer tick and every file call also costs the server.
# Usage: bench/win32/idle-cpu.sh [seconds]   (after building the win64 preset)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
seconds=${1:-60}
WIN64="$BUILD/win64"
for file in remote.exe avertv32/full/avertv32.dll bench/win32/minimal_tray.exe; do
    [ -f "$WIN64/$file" ] || { echo "build the win64 preset first ($file missing)" >&2; exit 1; }
done

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
    trap stop_environment EXIT
    start_xvfb || exit 1
    start_wine </dev/null >/dev/null 2>&1 || exit 1
fi

ROOTDIR="$WIN64/idle-cpu"
prepare() {  # folder receiver(scripted|unscripted|none)
    local folder="$ROOTDIR/$1"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$WIN64/remote.exe" "$WIN64/bench/win32/minimal_tray.exe" "$folder/"
    [ "$2" != none ] && cp "$WIN64/avertv32/full/avertv32.dll" "$folder/"
    [ "$2" = scripted ] && printf '# nothing queued\r\n' >"$folder/avertv32.script"
    printf '[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=20\r\n\r\n[Prog0]\r\nProgname=Notepad\r\n3=Hello_ENTER_\r\n\r\n' \
        >"$folder/remote.ini"
    echo "$folder"
}

# user + system time of a process in milliseconds
cpu_ms() {
    local ticks
    ticks=$(awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null) || return 1
    echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

server_pid() {
    pgrep -n -f "wineserver" || true
}

measure() {  # label folder program [argument]
    local label=$1 folder=$2 program=$3 argument=${4:-} pid server before after server_before server_after
    (cd "$folder" && exec "${WINELOADER:-/usr/lib/wine/wine64}" "$program" $argument </dev/null >/dev/null 2>&1) &
    pid=$!
    sleep 3  # past the start-up
    server=$(server_pid)
    before=$(cpu_ms "$pid") || { echo "$label: did not start" >&2; return 1; }
    server_before=$(cpu_ms "$server")
    sleep "$seconds"
    after=$(cpu_ms "$pid")
    server_after=$(cpu_ms "$server")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf '  %-46s %7d ms  (%.3f %% of one core); Wine server %6d ms\n' "$label" $((after - before)) \
        "$(awk -v used=$((after - before)) -v s="$seconds" 'BEGIN { print used / (s * 10) }')" \
        $((server_after - server_before))
    sleep 3  # the tray drops the icon of the ended program
}

echo "CPU time over $seconds s in the tray, 20 ticks a second:"
measure "remote.exe, double scripted (logs each call)" "$(prepare scripted scripted)" remote.exe
measure "remote.exe, double with its virtual remote" "$(prepare unscripted unscripted)" remote.exe
measure "remote.exe, no receiver library (no poll)" "$(prepare none none)" remote.exe
measure "minimal_tray.exe" "$ROOTDIR/none" minimal_tray.exe
measure "minimal_tray.exe, 20 empty ticks a second" "$ROOTDIR/none" minimal_tray.exe ticks
