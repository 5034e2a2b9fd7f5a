#!/usr/bin/env bash
# screendump as a whole process, byte by byte and in pieces of random size
# (--split-random 7), against libvterm with its screen layer on the same
# bytes (vterm_feed), each the best of RUNS runs: seconds, MB/s and the
# ratio of libvterm's time to ours (above 1: we are faster).
#
#   bench/dump_speed.sh [build-dir] [FILE]
#
# Without FILE the 16 MB Big5 ANSI flood of bench/desktop_peer.py is used.
# Environment: RUNS (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
runs=${RUNS:-5}
for t in screendump vterm_feed; do
    [ -x "$build/$t" ] || { echo "dump_speed: build the $t target first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=${2:-}
if [ -z "$file" ]; then
    file=$work/flood.bin
    python3 "$here/desktop_peer.py" dump 16 "$file"
fi
bytes=$(stat -c %s "$file")

best() { # command... -> best wall seconds of $runs runs
    local b= t t0 t1
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        t=$(awk -v a="$t0" -v z="$t1" 'BEGIN {printf "%.3f", (z - a) / 1e9}')
        if [ -z "$b" ] || awk -v t="$t" -v b="$b" 'BEGIN {exit !(t < b)}'; then b=$t; fi
    done
    echo "$b"
}

vterm=$(best "$build/vterm_feed" "$file")
row() { # name seconds
    awk -v n="$1" -v t="$2" -v v="$vterm" -v b="$bytes" 'BEGIN {
        printf "%-36s %8.3f s %8.1f MB/s %8.2fx\n", n, t, b / 1e6 / (t > 0 ? t : 0.001),
            (t > 0 ? v / t : 0)}'
}
printf '%-36s %10s %13s %9s\n' "$(basename "$file"), $((bytes >> 20)) MB, best of $runs" \
    time speed "vs vterm"
row "screendump byte by byte" "$(best "$build/screendump" "$file")"
row "screendump --split-random 7" "$(best "$build/screendump" --split-random 7 "$file")"
row "libvterm, screen layer, 4 KiB reads" "$vterm"
