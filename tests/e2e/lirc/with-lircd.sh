#!/usr/bin/env bash
# Runs a command beside Debian's lircd, the real LIRC server, listening on
# 127.0.0.1 only, on a free port, with the tests' remote (lircd.conf here):
#   with-lircd.sh <work folder> <command> [args...]
# The command gets LIRCD_PORT and LIRCD_FOLDER; it sends SIMULATE commands
# over TCP (lircd takes them from its network clients with --allow-simulate)
# to make lircd send a line to every client. A file "stop" that it puts into
# the folder stops lircd ("stopped" appears), a file "start" starts it again
# on the same port ("started"). lircd is stopped by its pid at the end.
set -u
folder=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v lircd >/dev/null || { echo "with-lircd: lircd is not installed (Debian's lirc)" >&2; exit 2; }
rm -rf "$folder"
mkdir -p "$folder"

# Whether something listens on 127.0.0.1:$1, read from /proc/net/tcp (a
# connection would count in lircd's log as a client).
listening() {
    local port
    port=$(printf '%04X' "$1")
    grep -qE "^ *[0-9]+: 0100007F:$port 00000000:0000 0A " /proc/net/tcp
}

lircd_pid=""
# Starts lircd on $port; true once it listens.
start_lircd() {
    lircd --nodaemon --driver=file --device=/dev/null --listen="127.0.0.1:$port" --allow-simulate \
        --output="$folder/lircd.socket" --pidfile="$folder/lircd.pid" --logfile="$folder/lircd.log" \
        "$here/lircd.conf" </dev/null >>"$folder/lircd.out" 2>&1 &
    lircd_pid=$!
    for _ in $(seq 1 50); do
        listening "$port" && return 0
        kill -0 "$lircd_pid" 2>/dev/null || break
        sleep 0.1
    done
    stop_lircd
    return 1
}
stop_lircd() {
    [ -n "$lircd_pid" ] || return 0
    kill "$lircd_pid" 2>/dev/null
    wait "$lircd_pid" 2>/dev/null
    lircd_pid=""
}
for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 20000))
    listening "$port" && continue
    start_lircd && break
done
[ -n "$lircd_pid" ] || { echo "with-lircd: lircd did not start; see $folder/lircd.out" >&2; exit 1; }

LIRCD_PORT=$port LIRCD_FOLDER=$folder "$@" &
command_pid=$!
while kill -0 "$command_pid" 2>/dev/null; do
    if [ -e "$folder/stop" ]; then
        rm -f "$folder/stop" "$folder/started"
        stop_lircd
        touch "$folder/stopped"
    fi
    if [ -e "$folder/start" ]; then
        rm -f "$folder/start" "$folder/stopped"
        start_lircd && touch "$folder/started"
    fi
    sleep 0.1
done
wait "$command_pid"
status=$?
stop_lircd
exit $status
