#!/usr/bin/env bash
# Runs a command on a virtual X display of its own and passes on its exit status:
#   scripts/with-display.sh [-s "Xvfb options"] command [args...]
# Xvfb takes the first display number no other server holds and reports it when
# it is ready (-displayfd), so any number of these may start at once. The server
# ends with the command, and with this script if it is killed (a test's timeout).
# -noreset: by default Xvfb resets when its last client leaves and drops any client
# that connects meanwhile; a test that closes its display and opens another (or
# runs xdotool) would die of SIGPIPE at random.
set -euo pipefail

SERVER_OPTIONS="-screen 0 1280x1024x24"
if [ "${1:-}" = "-s" ]; then
    SERVER_OPTIONS="$2"
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [-s \"Xvfb options\"] command [args...]" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkfifo "$work/display"
# shellcheck disable=SC2086 # the options are words for Xvfb
setpriv --pdeathsig TERM Xvfb -displayfd 3 -nolisten tcp -noreset $SERVER_OPTIONS 3>"$work/display" 2>"$work/server.log" &
server=$!
display=""
read -r -t 60 display <"$work/display" || true
if [ -z "$display" ]; then
    echo "with-display: Xvfb did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
# The shell says nothing of a command that a broken pipe ended, so say how it ended.
if [ "$status" -gt 128 ]; then
    echo "with-display: the command ended by signal $((status - 128)) ($(kill -l "$((status - 128))" 2>/dev/null || echo unknown))" >&2
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-display: the X server was gone:" >&2
        cat "$work/server.log" >&2
    fi
fi
exit "$status"
