#!/usr/bin/env bash
# Makes docs/terminal.png, the README's picture: the real BrannocPro on an
# Xvfb display of its own under openbox, connected to a peer on 127.0.0.1
# that sends a board's welcome screen (docs/board.ans, Big5 ANSI, written by
# scripts/readme-board.py) and then
# keeps the line open. Settings, HOME and the XDG folders are a temporary
# sandbox; nothing of the user's is read or written.
#
#   scripts/readme-picture.sh [build-dir]    (default: build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/release}" && pwd)
for p in Xvfb openbox xprop xdotool xwd python3; do
    command -v "$p" >/dev/null || { echo "readme-picture: $p is missing" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/bin" "$work/home/.config" "$work/home/.local/share" "$work/rt" "$work/tmp"
chmod 700 "$work/rt"
cp "$build/BrannocPro" "$work/bin/"

mkfifo "$work/displayfd"
Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp -noreset -nocursor 7>"$work/displayfd" \
    >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 number <"$work/displayfd"
run=(env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/rt" TMPDIR="$work/tmp"
    DISPLAY=":$number" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 NO_AT_BRIDGE=1)
"${run[@]}" openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

# The peer: one connection, the board's screen, then silence until killed.
python3 - "$here/docs/board.ans" "$work/port" <<'PY' &
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
open(sys.argv[2], "w").write(str(s.getsockname()[1]))
c, _ = s.accept()
c.sendall(open(sys.argv[1], "rb").read())
c.recv(1 << 16)
while c.recv(1 << 16):
    pass
PY
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

# Ask=1: no question about telnet links on this first start.
printf '[Windows]\r\nAsk=1\r\nLeft=40\r\nTop=30\r\nWidth=940\r\nHeight=700\r\n' >"$work/bin/Brannoc.ini"
"${run[@]}" "$work/bin/BrannocPro" 127.0.0.1 "$port" >/dev/null 2>&1 &
pids+=($!)
sleep 4
DISPLAY=":$number" xwd -root -silent -out "$work/shot.xwd"

# xwd's ZPixmap (3 or 4 bytes a pixel: a root dump of a 24-bit screen may
# pack 3) to a PNG, with no image library.
python3 - "$work/shot.xwd" "$here/docs/terminal.png" <<'PY'
import struct, sys, zlib
d = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", d[:100])
header, width, height, bpl, ncolors = h[0], h[4], h[5], h[12], h[19]
bpp, order = h[11], h[7]
pix = d[header + ncolors * 12:]
rows = []
for y in range(height):
    n = bpp // 8
    line = pix[y * bpl:y * bpl + width * n]
    out = bytearray(b"\0")
    for x in range(width):
        v = int.from_bytes(line[x * n:x * n + n], "little" if order == 0 else "big")
        out += bytes(((v >> 16) & 255, (v >> 8) & 255, v & 255))
    rows.append(bytes(out))
def chunk(t, b):
    return struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PY
echo "readme-picture: wrote docs/terminal.png"
