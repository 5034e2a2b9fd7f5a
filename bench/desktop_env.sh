# The real program on a desktop of its own, for the benchmarks that run it:
# sourced by bench/desktop_cost.sh and bench/key_latency.sh with `here` and
# `build` set. Copies BrannocPro into a sandbox home with XDG folders,
# runtime folder and TMPDIR of its own, starts Xvfb (-displayfd) and openbox,
# and sets run_env, box, work and display. Everything started is ended on
# exit.
me=$(basename "$0" .sh)
for p in Xvfb openbox xprop python3; do
    command -v "$p" >/dev/null || { echo "$me: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
started=()
prog=
cleanup() {
    [ -n "$prog" ] && kill "$prog" 2>/dev/null || true
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.3
    for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

box=$work/box
mkdir -p "$box/bin" "$box/home/.config" "$box/home/.local/share" "$box/home/.cache" \
    "$box/rt" "$box/tmp" "$box/peers"
chmod 700 "$box/rt"
cp "$build/BrannocPro" "$box/bin/"

# ---- The display --------------------------------------------------------------
fifo=$work/displayfd
mkfifo "$fifo"
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp -noreset -nocursor 7>"$fifo" \
    >/dev/null 2>&1 &
started+=($!)
read -r -t 20 number <"$fifo" || { echo "$me: Xvfb did not start" >&2; exit 1; }
display=":$number"

run_env=(env -i PATH="$PATH" HOME="$box/home" XDG_CONFIG_HOME="$box/home/.config"
    XDG_DATA_HOME="$box/home/.local/share" XDG_CACHE_HOME="$box/home/.cache"
    XDG_RUNTIME_DIR="$box/rt" TMPDIR="$box/tmp" DISPLAY="$display" QT_QPA_PLATFORM=xcb
    LANG=C.UTF-8 NO_AT_BRIDGE=1)

"${run_env[@]}" openbox --sm-disable >/dev/null 2>&1 &
started+=($!)
wm=
for _ in $(seq 200); do
    if DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        wm=up
        break
    fi
    sleep 0.1
done
[ -n "$wm" ] || { echo "$me: openbox did not start" >&2; exit 1; }

settings() { # port
    printf '[Windows]\r\nAsk=1\r\nPort=%s\r\n[Hosts]\r\nh0=127.0.0.1\r\n' "$1" >"$box/bin/Brannoc.ini"
}

start_program() { # args... -> sets prog
    "${run_env[@]}" "$box/bin/BrannocPro" "$@" >/dev/null 2>&1 &
    prog=$!
}

hand_over() { # args...: a second start that hands its site to the first
    "${run_env[@]}" timeout 20 "$box/bin/BrannocPro" "$@" >/dev/null 2>&1 || true
}

stop_program() {
    kill "$prog" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$prog" 2>/dev/null || true
    wait "$prog" 2>/dev/null || true
    prog=
}

