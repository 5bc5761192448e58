#!/usr/bin/env python3
"""Strangers' attacks on a running online session, side by side with a quiet
one: two vrillox-headless on loopback with vrillox-netem between them (50 ms
each way, 5 % loss each way), and a stranger on loopback sending to the host's
port while they play. Prints, for each attack, the stalls, rollbacks, end and
confirmed frames of both machines and whether their final states are equal.
  scripts/measure-attacks.py [BUILD_DIR] [FRAMES]"""
import os
import random
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
HEADLESS = os.path.join(BUILD, "vrillox-headless")
NETEM = os.path.join(BUILD, "vrillox-netem")
DATA = os.path.join(ROOT, "tests", "data")
OUR_CONNECT_DATA = 0x56524C58


def connect_datagram(connect_id, data):
    # An ENet CONNECT from a stranger that will never acknowledge the answer.
    header = struct.pack(">HH", 0x8000 | 0xFFF, 0)
    command = struct.pack(">BBH", 2 | 0x80, 0xFF, 1)
    body = struct.pack(">HBBIIIIIIIIII", 0, 0xFF, 0xFF, 1400, 65536, 2, 0, 0, 5000, 2, 2, connect_id, data)
    return header + command + body


def junk(sock, port, stop):
    rng = random.Random(7)
    while not stop.is_set():
        sock.sendto(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 65))), ("127.0.0.1", port))
        time.sleep(0.005)


def oversized(sock, port, stop):
    big = bytes(5000)
    while not stop.is_set():
        for _ in range(20):
            sock.sendto(big, ("127.0.0.1", port))
        time.sleep(0.01)


def half_open(sock, port, stop):
    n = 0
    while not stop.is_set():
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.sendto(connect_datagram(0x1000 + n, OUR_CONNECT_DATA), ("127.0.0.1", port))
        s.close()
        n += 1
        time.sleep(0.025)


ATTACKS = [
    ("none", None, "no stranger"),
    ("junk", junk, "200 datagrams a second of 1..64 random bytes"),
    ("oversized", oversized, "2000 datagrams a second of 5000 bytes"),
    ("half-open", half_open, "a CONNECT with the game's value from a new port every 25 ms, never acknowledged"),
]


def wait_for(path, pattern, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        try:
            with open(path) as f:
                m = re.search(pattern, f.read())
                if m:
                    return m.group(1)
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    return None


def run(name, attack, work):
    os.makedirs(os.path.join(work, "host"))
    os.makedirs(os.path.join(work, "guest"))
    common = ["--speed", "1", "--frames", str(FRAMES), "--state", "state.json"]
    host = subprocess.Popen([HEADLESS, "--host", "0", "--script", os.path.join(DATA, "online_host.script")] + common,
                            cwd=os.path.join(work, "host"), stdout=open(os.path.join(work, "host.out"), "w"),
                            stderr=subprocess.STDOUT)
    port = wait_for(os.path.join(work, "host.out"), r"hosting on port (\d+)")
    netem = subprocess.Popen([NETEM, "--listen", "0", "--forward", "127.0.0.1:" + port, "--delay", "50", "--loss", "5",
                              "--seconds", str(FRAMES // 50 + 60)], stdout=open(os.path.join(work, "netem.out"), "w"),
                             stderr=subprocess.STDOUT)
    relay = wait_for(os.path.join(work, "netem.out"), r"listening on 127\.0\.0\.1:(\d+)")
    guest = subprocess.Popen([HEADLESS, "--join", "127.0.0.1:" + relay, "--script",
                              os.path.join(DATA, "online_guest.script")] + common, cwd=os.path.join(work, "guest"),
                             stdout=open(os.path.join(work, "guest.out"), "w"), stderr=subprocess.STDOUT)
    stop = threading.Event()
    thread = None
    if attack:
        # From once the game is on, until it ends.
        time.sleep(3)
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        thread = threading.Thread(target=attack, args=(sock, int(port), stop), daemon=True)
        thread.start()
    codes = []
    for p in (host, guest):
        try:
            codes.append(p.wait(timeout=FRAMES / 60 * 2 + 60))
        except subprocess.TimeoutExpired:
            p.kill()
            codes.append("killed")
    stop.set()
    netem.kill()
    rows = []
    for side, code in zip(("host", "guest"), codes):
        text = open(os.path.join(work, side + ".out")).read()
        m = re.search(r"online \w+: (\d+) frames, (\d+) confirmed; (\d+) rollbacks .*?, (\d+) stalls \((\d+) ms\)", text)
        rows.append((side, code) + (m.groups() if m else ("-",) * 5))
    states = []
    for side in ("host", "guest"):
        try:
            states.append(open(os.path.join(work, side, "state.json")).read())
        except FileNotFoundError:
            states.append(None)
    return rows, states[0] is not None and states[0] == states[1]


def main():
    for tool in (HEADLESS, NETEM):
        if not os.access(tool, os.X_OK):
            sys.exit("build first: " + tool)
    print(f"{FRAMES} frames through vrillox-netem at 50 ms each way and 5 % loss each way")
    print("| attack | machine | exit | frames | confirmed | rollbacks | stalls | stalled ms | states equal |")
    print("|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        results = {}
        threads = []
        for name, attack, _ in ATTACKS:
            def one(name=name, attack=attack):
                results[name] = run(name, attack, os.path.join(tmp, name))
            threads.append(threading.Thread(target=one))
            threads[-1].start()
        for t in threads:
            t.join()
        for name, _, what in ATTACKS:
            rows, equal = results[name]
            for side, code, frames, confirmed, rollbacks, stalls, stalled in rows:
                print(f"| {name} | {side} | {code} | {frames} | {confirmed} | {rollbacks} | {stalls} | {stalled} | "
                      f"{'yes' if equal else 'no'} |")
        for name, _, what in ATTACKS:
            print(f"- {name}: {what}")


main()
