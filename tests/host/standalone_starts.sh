#!/usr/bin/env bash
# The standalone program starts without a sound card and keeps running until closed.
set -u
program="$1"
"$program" >/dev/null 2>&1 &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "standalone exited early with $?"; exit 1
fi
kill "$pid"; wait "$pid" 2>/dev/null
echo "standalone ran: $program"
