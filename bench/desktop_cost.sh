#!/usr/bin/env bash
# What the terminal costs on a real desktop: memory with one and with ten
# connected sessions (each after 2,000 lines), processor time while idle
# (with and without a blinking cell), how fast a 16 MB Big5 ANSI flood is
# absorbed, and memory with a peer that floods option requests and never
# reads the answers.
#
#   bench/desktop_cost.sh [build-dir]     (default: build/release)
#
# Environment: IDLE_SECONDS (default 60), FLOOD_MB (16), FLOOD_RUNS (3),
# LINES_PER_SESSION (2000), NEGOTIATE_MB (64), PARTS (which measures to
# take, default "sessions blink flood negotiate").
#
# Runs the real BrannocPro, copied into a sandbox home with XDG folders,
# runtime folder and TMPDIR of its own, on an Xvfb display of its own
# (-displayfd) under openbox. The peers (bench/desktop_peer.py) listen on
# 127.0.0.1 only. Memory is RSS and PSS from /proc/PID/smaps_rollup;
# processor time is user + system from /proc/PID/stat (10 ms ticks) and,
# finer, the sum of the threads' run time from /proc/PID/task/*/schedstat.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
idle=${IDLE_SECONDS:-60}
flood_mb=${FLOOD_MB:-16}
flood_runs=${FLOOD_RUNS:-3}
lines=${LINES_PER_SESSION:-2000}
negotiate_mb=${NEGOTIATE_MB:-64}
parts=" ${PARTS:-sessions blink flood negotiate} "
part() { [[ $parts == *" $1 "* ]]; }

. "$here/desktop_env.sh"

# ---- Helpers --------------------------------------------------------------------
peer() { # name mode amount [log] -> sets peer_port
    local file=$box/peers/$1
    python3 "$here/desktop_peer.py" "$2" "$3" "$file" ${4:+"$4"} &
    started+=($!)
    for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.05; done
    peer_port=$(cat "$file")
}

sent() { # name -> connections that got their text
    local f=$box/peers/$1.sent
    [ -f "$f" ] && wc -l <"$f" || echo 0
}

wait_sent() { # name count
    for _ in $(seq 600); do [ "$(sent "$1")" -ge "$2" ] && return 0; sleep 0.1; done
    echo "desktop_cost: only $(sent "$1") of $2 sessions got their text" >&2
    return 1
}

memory() { # -> "rss_mb pss_mb"
    awk '/^Rss:/ {r = $2} /^Pss:/ {p = $2} END {printf "%.1f %.1f\n", r / 1024, p / 1024}' \
        "/proc/$prog/smaps_rollup"
}

ticks() { # user + system clock ticks of the process
    awk '{sub(/^.*\) /, ""); print $12 + $13}' "/proc/$prog/stat"
}

runtime_ns() { # run time of each thread in ns: "tid ns" lines
    for t in /proc/"$prog"/task/*; do
        [ -r "$t/schedstat" ] && echo "${t##*/} $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"
    done
}

hz=$(getconf CLK_TCK)
idle_cost() { # -> "stat_ms_per_min schedstat_ms_per_min" over $idle seconds
    # The fine figure adds up the threads that lived through the whole
    # measure (a thread that ends meanwhile would take its time along).
    local t0 t1
    t0=$(ticks); runtime_ns >"$work/ns0"
    sleep "$idle"
    t1=$(ticks); runtime_ns >"$work/ns1"
    awk -v t="$((t1 - t0))" -v hz="$hz" -v s="$idle" '
        FNR == NR {a[$1] = $2; next}
        ($1 in a) {n += $2 - a[$1]}
        END {printf "%.0f %.0f\n", t * 1000 / hz * 60 / s, n / 1e6 * 60 / s}' \
        "$work/ns0" "$work/ns1"
}

rows=()
row() { rows+=("$(printf '%-44s %12s %12s' "$1" "$2" "$3")"); }

# ---- One and ten sessions after $lines lines each -----------------------------------
if part sessions; then
peer fill fill "$lines"
settings "$peer_port"
start_program 127.0.0.1 "$peer_port"
wait_sent fill 1
sleep 4
read -r rss pss < <(memory)
row "one session: RSS / PSS (MB)" "$rss" "$pss"
read -r a b < <(idle_cost)
row "one session idle: CPU ms/min (stat/sched)" "$a" "$b"
for n in 2 3 4 5 6 7 8 9 10; do
    hand_over 127.0.0.1 "$peer_port"
    wait_sent fill "$n"
done
sleep 6
read -r rss pss < <(memory)
row "ten sessions: RSS / PSS (MB)" "$rss" "$pss"
read -r a b < <(idle_cost)
row "ten sessions idle: CPU ms/min (stat/sched)" "$a" "$b"
stop_program
fi

# ---- One session with a blinking cell -------------------------------------------------
if part blink; then
peer blink blink "$lines"
settings "$peer_port"
start_program 127.0.0.1 "$peer_port"
wait_sent blink 1
sleep 4
read -r a b < <(idle_cost)
row "one blinking cell: CPU ms/min (stat/sched)" "$a" "$b"
stop_program
fi

# ---- Flood ---------------------------------------------------------------------------------
if part flood; then
log=$box/peers/flood.log
: >"$log"
peer flood flood "$flood_mb" "$log"
settings "$peer_port"
for i in $(seq "$flood_runs"); do
    start_program 127.0.0.1 "$peer_port"
    for _ in $(seq 1500); do [ "$(wc -l <"$log")" -ge "$i" ] && break; sleep 0.1; done
    stop_program
done
best=$(awk '$1 == "ok" {print $2}' "$log" | sort -n | head -1)
median=$(awk '$1 == "ok" {print $2}' "$log" | sort -n | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]}')
row "${flood_mb} MB flood to IAC WONT 99: s (best/median)" "${best:-timeout}" "${median:-timeout}"
# The same bytes through the headless engine and through libvterm, whole
# processes, best of as many runs: what the program adds to the engine, and
# how it compares with the yardstick.
if [ -x "$build/screendump" ] && [ -x "$build/vterm_feed" ] && [ -n "${best:-}" ]; then
    python3 "$here/desktop_peer.py" dump "$flood_mb" "$work/flood.bin"
    best_of() { # command... -> best wall seconds of $flood_runs runs
        local b= t t0
        for _ in $(seq "$flood_runs"); do
            t0=$(date +%s%N)
            "$@" >/dev/null
            t=$(( $(date +%s%N) - t0 ))
            if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
        done
        awk -v t="$b" 'BEGIN {printf "%.3f", t / 1e9}'
    }
    split=$(best_of "$build/screendump" --split-random 7 "$work/flood.bin")
    vterm=$(best_of "$build/vterm_feed" "$work/flood.bin")
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
    row "screendump --split-random 7: s / flood's x" "$split" "$(ratio "$best" "$split")"
    row "libvterm same bytes: s / x of flood's" "$vterm" "$(ratio "$vterm" "$best")"
fi
fi

# ---- Option requests that are never read --------------------------------------------------
# The peer sends requests until the program stops taking them (its answers
# would otherwise pile up in the program's send queue); then memory.
if part negotiate; then
log=$box/peers/negotiate.log
: >"$log"
peer negotiate negotiate "$negotiate_mb" "$log"
settings "$peer_port"
start_program 127.0.0.1 "$peer_port"
for _ in $(seq 1800); do [ -s "$log" ] && break; sleep 0.1; done
read -r state bytes <"$log" || { state=timeout; bytes=0; }
read -r rss pss < <(memory)
row "unread requests ($state, $((bytes >> 20)) MB): RSS / PSS (MB)" "$rss" "$pss"
stop_program
fi

echo
printf '%-44s %12s %12s\n' "measure" "value" "value"
printf '%s\n' "${rows[@]}"
