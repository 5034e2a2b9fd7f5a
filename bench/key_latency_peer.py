#!/usr/bin/env python3
"""Echoing telnet peer for bench/key_latency.sh, on 127.0.0.1 only.

    key_latency_peer.py MODE PORTFILE      MODE: idle, or busy (a line every 50 ms)

Clears the screen and draws a red block at its top left; then answers every
data byte it receives (a key) with the block in the other colour, red and
blue in turn. In busy mode a line of text is also written every 50 ms on
row 12, in place (the screen does not scroll). Telnet commands from the
terminal are skipped. The port is written to PORTFILE. Ends with its
connection, or by itself after ten minutes.
"""
import os
import socket
import sys
import threading
import time

mode, portfile = sys.argv[1], sys.argv[2]
RED, BLUE = b"\x1b[1;1H\x1b[41m    \x1b[0m", b"\x1b[1;1H\x1b[44m    \x1b[0m"

srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
srv.settimeout(600)
with open(portfile + ".tmp", "w") as f:
    f.write(str(srv.getsockname()[1]))
os.replace(portfile + ".tmp", portfile)
conn, _ = srv.accept()
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
lock = threading.Lock()
done = threading.Event()


def send(data):
    with lock:
        conn.sendall(data)


def lines():
    n = 0
    while not done.wait(0.05):
        n += 1
        try:
            send(b"\x1b[12;1H\x1b[3%dmline %6d of steady output, in place\x1b[0m" % (1 + n % 7, n))
        except OSError:
            return


send(b"\x1b[2J" + RED)
if mode == "busy":
    threading.Thread(target=lines, daemon=True).start()
blue = False
skip = 0  # bytes of a telnet command still to skip
deadline = time.time() + 600
try:
    while time.time() < deadline:
        data = conn.recv(4096)
        if not data:
            break
        keys = 0
        for b in data:
            if skip:
                skip -= 1
            elif b == 255:
                skip = 2  # IAC and its verb and option (no subnegotiation is asked for)
            else:
                keys += 1
        for _ in range(keys):
            blue = not blue
            send(BLUE if blue else RED)
except OSError:
    pass
done.set()
