#!/usr/bin/env bash
# Key to pixels: how long a key sent through the X server takes until the
# peer's echo of it is on the screen, the real program on a desktop of its
# own (Xvfb and openbox, see bench/desktop_env.sh). The peer
# (bench/key_latency_peer.py, 127.0.0.1 only) answers each key with a
# coloured block; bench/key_latency.cpp sends the keys with XTest and reads
# the block's pixel. Measured twice: with the screen idle, and under a line
# of output every 50 ms.
#
#   bench/key_latency.sh [build-dir]     (default: build/release)
#
# Environment: KEYS (default 600).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
keys=${KEYS:-600}
[ -x "$build/key_latency" ] || { echo "key_latency: build the key_latency target first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "key_latency: xdotool is missing" >&2; exit 1; }

. "$here/desktop_env.sh"

measure() { # mode -> one line of figures
    local file=$box/peers/$1
    python3 "$here/key_latency_peer.py" "$1" "$file" &
    started+=($!)
    for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.05; done
    settings "$(cat "$file")"
    start_program 127.0.0.1 "$(cat "$file")"
    # The session window takes the keys: its frame active, as after a click.
    local win=
    for _ in $(seq 100); do
        win=$(DISPLAY=$display xdotool search --onlyvisible --pid "$prog" 2>/dev/null | tail -1) || true
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "key_latency: no window" >&2; exit 1; }
    DISPLAY=$display xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    sleep 2
    DISPLAY=$display "$build/key_latency" "$keys"
    stop_program
}

printf '%-34s %s\n' "idle screen:" "$(measure idle)"
printf '%-34s %s\n' "a line every 50 ms:" "$(measure busy)"
