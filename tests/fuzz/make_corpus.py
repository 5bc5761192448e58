#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/: a few
small files of each of our own formats, the usual shapes and the odd ones the
loaders must take or refuse."""
import os
import re
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "corpus")


def write(target, name, data):
    os.makedirs(os.path.join(ROOT, target), exist_ok=True)
    with open(os.path.join(ROOT, target, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- hiscores
def record(name, score, tail=b""):
    field = (name + b"\0" + tail)[:64]
    return field.ljust(64, b"\0") + struct.pack("<H", score)


def defaults():
    fighters = b"".join(record(b"Vrillox", 10000 - 1000 * p) for p in range(10))
    teams = b"".join(record(b"Space Team", 10000 - 1000 * p) for p in range(10))
    return fighters + teams


write("hiscore", "defaults.vrx", defaults())
# A shorter name over a longer one keeps the old tail after its NUL.
entered = [record(b"Ace", 65535, b"ster of the Final Battle")] + [record(b"Pilot %d" % p, 4464 - p) for p in range(1, 20)]
write("hiscore", "entered.vrx", b"".join(entered))
write("hiscore", "short.vrx", defaults()[: 2 * 66 + 30])
write("hiscore", "unterminated.vrx", b"X" * 64 + b"\x34\x12" + record(b"", 0) + b"Y" * 66)
write("hiscore", "long.vrx", defaults() + record(b"Beyond", 1))
# Whole records above the defaults that fill the rest; codes past the NUL, up to byte 63.
write("hiscore", "short_sound.vrx", record(b"Top", 30000) + record(b"Next", 20000))
write("hiscore", "tail.vrx", record(b"Ace", 20000, b"\xc8\x01" + b"\0" * 57 + b"\xff") + defaults()[66:])


# ---------------------------------------------------------------- WAVE
def chunk(tag, body):
    return tag + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def fmt(channels, rate, bits, size=16):
    align = channels * bits // 8
    body = struct.pack("<HHIIH", 1, channels, rate, rate * align, align)
    if size >= 16:
        body += struct.pack("<H", bits) + b"\0" * (size - 16)
    return chunk(b"fmt ", body)


def riff(body, length=None):
    return b"RIFF" + struct.pack("<I", 4 + len(body) if length is None else length) + b"WAVE" + body


ramp = bytes((128 + 3 * i) & 0xFF for i in range(48))
write("wave", "mono8.wav", riff(fmt(1, 22050, 8) + chunk(b"data", ramp)))
write("wave", "stereo16_list.wav",
      riff(chunk(b"LIST", b"INFOISFT\x05\0\0\0ours\0") + fmt(2, 22050, 16, 18) + chunk(b"data", ramp[:40])))
write("wave", "odd_chunk.wav", riff(chunk(b"junk", b"abc") + fmt(1, 11025, 8, 14) + chunk(b"data", ramp[:17])))
write("wave", "data_first.wav", riff(chunk(b"data", ramp[:20]) + fmt(1, 8000, 8)))
write("wave", "fmt12.wav", riff(chunk(b"fmt ", b"\1\0\1\0\x22\x56\0\0\x22\x56\0\0") + chunk(b"data", ramp[:8])))
# The RIFF length ends before the data chunk starts.
write("wave", "riff_short.wav", riff(fmt(1, 22050, 8) + chunk(b"data", ramp[:16]), length=4 + 24))


# ---------------------------------------------------------------- bitmaps
def game_palette():
    cube = [(51 * (i // 36), 51 * (i // 6 % 6), 51 * (i % 6)) for i in range(216)]
    greys = [(255 * k // 19,) * 3 for k in range(20)]
    rest = [(134, 134, 134), (150, 150, 150), (203, 203, 203), (178, 178, 178), (215, 215, 215),
            (221, 221, 221), (227, 227, 227), (234, 234, 234), (241, 241, 241), (248, 248, 248),
            (255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
    return cube + greys + rest


def bitmap(width, height, bits, colours, pixel, used=0, file_header=True, header_size=40):
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    rows = abs(height)
    stride = (width * bits + 31) // 32 * 4
    image = b""
    for row in range(rows):
        y = row if height < 0 else rows - 1 - row  # bottom-up unless the height is negative
        value = 0
        for x in range(width):
            value = value << bits | pixel(x, y)
        line = (value << (stride * 8 - width * bits)).to_bytes(stride, "big")
        image += line
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, 0, len(image), 2835, 2835, used, 0)
    info = info.ljust(header_size, b"\0")
    if not file_header:
        return info + table + image
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(image), 0, 0, offset) + info + table + image


palette = game_palette()
write("bitmap", "sheet8.bmp", bitmap(16, 10, 8, palette, lambda x, y: (x * 16 + y * 7) % 256))
write("bitmap", "mono1.bmp", bitmap(9, 3, 1, [(0, 0, 0), (255, 255, 255)], lambda x, y: (x + y) & 1))
write("bitmap", "dib4.bmp",
      bitmap(5, 4, 4, [(17 * i, 255 - 17 * i, 8 * i) for i in range(16)], lambda x, y: (x + 5 * y) % 16,
             file_header=False))
write("bitmap", "topdown8_used6.bmp",
      bitmap(6, -3, 8, palette[249:255], lambda x, y: (x + y) % 6, used=6))
write("bitmap", "header108.bmp",
      bitmap(3, 2, 8, palette[:4], lambda x, y: x + y, used=4, header_size=108))
# More colours than the palette has: the palette takes 256, the bitmap is refused.
write("bitmap", "used300.bmp",
      bitmap(4, 2, 8, palette + palette[:44], lambda x, y: 255 - x - y, used=300))


# ---------------------------------------------------------------- network packets
def varint(v):
    out = b""
    while v >= 0x80:
        out += bytes((v & 0x7F | 0x80,))
        v >>= 7
    return out + bytes((v,))


def zigzag(v):
    return v << 1 if v >= 0 else (-v - 1) << 1 | 1


# A clock: the sender's stamp, and with an echo the stamp it answers and the
# milliseconds it held it.
def clock(stamp, echo=None, held=0):
    if echo is None:
        return struct.pack("<H", stamp)
    return struct.pack("<HH", stamp, echo) + varint(held)


# Messages as (frame offset, code index, wParam, lParam), in frame order.
def input_packet(first, count, acked, messages, hash_back=None, hash_value=0, delay=0, echo=None):
    body = varint(first) + bytes((count,)) + varint(zigzag(acked - first)) + bytes((delay, 16))
    body += clock(first & 0xFFFF, echo, 3) + varint(len(messages))
    previous = 0
    for frame, code, wparam, lparam in messages:
        step = frame - previous
        previous = frame
        body += bytes((min(step, 31) << 3 | code,))
        if step >= 31:
            body += varint(step - 31)
        body += varint(wparam) + varint(lparam)
    head = 0x03 | (0x20 if echo is not None else 0)
    if hash_back is None:
        return bytes((head,)) + body
    return bytes((head | 0x10,)) + body + varint(hash_back) + struct.pack("<Q", hash_value)


write("net", "hello.bin", b"\x01" + struct.pack("<HBBB", 4, 1, 0, 5) + b"1.0.0")
write("net", "clock_ask.bin", b"\x06" + clock(0x1234))
write("net", "clock_answer.bin", b"\x26" + clock(0x1234, 0xFFF0, 300))
write("net", "start.bin", b"\x02" + varint(40) + bytes(range(40)))
write("net", "input_empty.bin", input_packet(12000, 8, 11999, []))
write("net", "input_keys.bin",
      input_packet(300, 3, 298, [(0, 0, 0x25, 0x004B0001), (0, 2, 0x41, 1), (2, 1, 0x25, 0xC04B0001)], delay=2,
                   echo=0xBEEF))
write("net", "input_pad_hash.bin",
      input_packet(5, 40, 20, [(0, 7, 1, 0), (0, 3, 0, 0x00800100), (1, 4, 1, 0), (35, 5, 0, 0), (39, 6, 0, 0)],
                   hash_back=4, hash_value=0x0123456789ABCDEF))
write("net", "bye.bin", b"\x04\x00")
write("net", "desync.bin", b"\x05" + varint(200) + b"\x01")


# ---------------------------------------------------------------- meeting server messages
def first_message(body):
    return body.ljust(64, b"\0")


def address(a, b, c, d, port):
    return struct.pack("<IH", a << 24 | b << 16 | c << 8 | d, port)


write("meet", "register.bin", first_message(b"\x01" + struct.pack("<HB", 1, 5) + b"1.0.0" + b"\x02"
                                           + address(192, 168, 1, 5, 27183) + address(10, 0, 0, 2, 27183)))
write("meet", "registered.bin", b"\x02ABC234" + address(203, 0, 113, 7, 40000))
write("meet", "join.bin", first_message(b"\x03" + struct.pack("<H", 1) + b"ABC234\x01" + address(10, 0, 0, 3, 5)))
write("meet", "watch.bin", first_message(b"\x04" + struct.pack("<H", 1) + b"ZZ99HH"))
write("meet", "check.bin", b"\x05" + struct.pack("<Q", 0x1122334455667788))
write("meet", "proof.bin", b"\x06" + struct.pack("<Q", 0x1122334455667788))
write("meet", "refused.bin", b"\x07\x00")
write("meet", "paired.bin", b"\x08" + address(203, 0, 113, 9, 1234) + b"\x01" + address(192, 168, 2, 2, 27183)
      + struct.pack("<QB", 77, 1))
write("meet", "relay_open.bin", b"\x09" + struct.pack("<Q", 77))
write("meet", "relay.bin", b"\x0a\x03\x00\x00\x05")
write("meet", "relay_ended.bin", b"\x0b")
write("meet", "game_started.bin", b"\x0cABC234")
write("meet", "watched_start.bin", b"\x0d" + varint(20) + bytes(range(20)))
write("meet", "watched_frames.bin", b"\x0e" + varint(600) + b"\x03\x07" + b"\x00\x01\x80\x02\x41\x01\x00")
write("meet", "game_ended.bin", b"\x0f")
write("meet", "bye.bin", b"\x10")


# ---------------------------------------------------------------- replays
def pack(start):
    out, literal, i = b"", b"", 0
    while i < len(start):
        j = i
        while j < len(start) and start[j] == start[i]:
            j += 1
        if j - i >= 4:
            if literal:
                out += varint((len(literal) - 1) << 1) + literal
                literal = b""
            out += varint((j - i - 4) << 1 | 1) + start[i:i + 1]
        else:
            literal += start[i:j]
        i = j
    if literal:
        out += varint((len(literal) - 1) << 1) + literal
    return out


CODES = [0x100, 0x101, 0x102, 0x008, 0x001, 0x002, 0x3A0, 0x3A1, 0x3B5, 0x3B6, 0x3B7, 0x3B8]


def replay(frames, start, messages, first=0, version=b"1.0.0"):
    """messages: (frame, code, wParam, lParam) in order."""
    body = varint(len(version)) + version + varint(first) + varint(frames)
    packed = pack(start)
    body += varint(len(start)) + varint(len(packed)) + packed
    cache, at = [], 0

    def run(n):
        if n == 0:
            return b""
        return bytes((n - 1,)) if n <= 64 else b"\x40" + varint(n - 65)

    for frame, code, w, l in messages:
        body += run(frame - at)
        at = frame
        m = (code, w, l)
        if m in cache:
            body += bytes((0xC0 + cache.index(m),))
            cache.remove(m)
        else:
            body += bytes((0x80 + CODES.index(code),)) + varint(w) + varint(zigzag(l))
            cache = cache[:63]
        cache.insert(0, m)
    body += run(frames - at) + b"\x7f"
    head = b"VRXREPLY" + struct.pack("<HI", 1, 14 + len(body) + 4)
    data = head + body
    return data + struct.pack("<I", zlib.crc32(data))


held = [(f, 0x100, 0x25, 1 | 0x4B << 16 | (1 << 30 if f > 10 else 0)) for f in range(0, 60, 2)]
write("replay", "keys.vrxreplay", replay(80, bytes(range(16)) + bytes(40) + b"\x07" * 9,
                                         held + [(60, 0x101, 0x25, 0xC04B0001), (60, 0x102, 0x61, 1),
                                                 (80, 0x002, 0, 0)]))
pad = [(5, 0x3A0, 0, 0x8000_8000), (5, 0x3B5, 1, 0), (300, 0x3B7, 0, 0), (300, 0x3A1, 0, -1),
       (301, 0x008, 0, 0), (301, 0x001, 0, 0)]
write("replay", "joysticks.vrxreplay", replay(400, b"", pad, first=12345))
write("replay", "names.vrxreplay",
      replay(100, b"\xff" * 300, [(k, 0x102, c, 1) for k, c in enumerate(b"Ace Pilot of the Maze\r")]))
many = [(k // 3, 0x102, 32 + k % 95, 1) for k in range(200)]
write("replay", "cache.vrxreplay", replay(70, bytes(k // 5 for k in range(256)), many))
write("replay", "cut.vrxreplay", replay(10, b"abc", [(1, 0x100, 0x11, 1)])[:-7])


# ---------------------------------------------------------------- online sessions
# The version a hello must name: the game's, as the top CMakeLists.txt gives it.
with open(os.path.join(HERE, "..", "..", "CMakeLists.txt")) as f:
    VERSION = re.search(r"project\(vrillox VERSION ([0-9.]+)", f.read()).group(1).encode()
VK_CONTROL, VK_UP, VK_LEFT, VK_F2, VK_F6 = 0x11, 0x26, 0x25, 0x71, 0x75
DOWN, UP = 1, 0xC0000001
UNRELIABLE, RELIABLE, FRESH_START, LOCAL = range(4)


def hello(role, version=VERSION, protocol=4):
    return b"\x01" + struct.pack("<HBBB", protocol, role, 0, len(version)) + version


def session_chunk(kind, turns, body=b"", wait=0):
    return bytes((turns << 2 | kind, wait)) + struct.pack("<H", len(body)) + body


def local(code, wparam, lparam):
    return struct.pack("<BBI", code, wparam, lparam)


def session(guest, chunks, delay=2, close=False, limit=0, line=0):
    return bytes((int(guest) | int(close) << 1 | delay << 2 | limit << 6, line)) + b"".join(chunks)


def other_input(frames, keys=(), hash_at=None, per_packet=4, turns=4, begin=0, again=0):
    """The other machine's input for frames begin .. frames - 1: every `turns`
    turns a packet of per_packet new frames and up to `again` frames before
    them once more, holding as many of ours as it gives new; keys: (frame,
    code index, wParam, lParam)."""
    chunks = []
    for new in range(begin, frames, per_packet):
        first = max(begin, new - again)
        end = new + per_packet
        messages = [(f - first, c, w, l) for f, c, w, l in keys if first <= f < end]
        if hash_at is not None and new > hash_at:
            # The hash is of frame new - 1 - back: a hash the other never made.
            body = input_packet(first, end - first, new, messages, hash_back=new - 1 - hash_at, hash_value=0x5EED)
            hash_at = None
        else:
            body = input_packet(first, end - first, new, messages)
        chunks.append(session_chunk(UNRELIABLE, turns, body))
    return chunks


start_game = [(10, 0, VK_F2, DOWN), (14, 1, VK_F2, UP)]
flying = start_game + [(130, 0, VK_UP, DOWN), (135, 0, VK_LEFT, DOWN), (142, 0, VK_CONTROL, DOWN),
                       (160, 1, VK_LEFT, UP), (170, 1, VK_UP, UP), (185, 1, VK_CONTROL, UP)]
# The host starts once the guest has answered its clock.
host_greeting = [session_chunk(RELIABLE, 2, hello(1)), session_chunk(RELIABLE, 2, b"\x26" + clock(7, 0, 1))]
guest_greeting = [session_chunk(RELIABLE, 2, hello(0)), session_chunk(FRESH_START, 1)]
write("session", "host_title.bin", session(False, host_greeting + other_input(40)))
write("session", "host_play.bin", session(False, host_greeting + other_input(200, flying)))
write("session", "host_lossy_close.bin",
      session(False, [session_chunk(RELIABLE, 8, hello(1), wait=20),
                      session_chunk(RELIABLE, 2, b"\x26" + clock(7, 0, 1))] + other_input(160, start_game, again=12), close=True,
              line=2 | 1 << 3 | 1 << 6))
write("session", "host_limit.bin", session(False, host_greeting + other_input(80), limit=2))
write("session", "host_hash.bin", session(False, host_greeting + other_input(80, hash_at=64)))
write("session", "host_mismatch.bin", session(False, [session_chunk(RELIABLE, 2, hello(1, version=b"0.0.1"))]))
write("session", "host_same_part.bin", session(False, [session_chunk(RELIABLE, 2, hello(0))]))
write("session", "host_bye.bin", session(False, host_greeting + other_input(12) + [session_chunk(RELIABLE, 3, b"\x04\x00")]))
write("session", "guest_play.bin", session(True, guest_greeting + other_input(200, flying), delay=3))
write("session", "guest_quit.bin",
      session(True, guest_greeting + other_input(24) +
              [session_chunk(LOCAL, 1, local(0, VK_F6, DOWN) + local(1, VK_F6, UP))] + other_input(40, begin=24), delay=0))
write("session", "guest_start_changed.bin",
      session(True, [session_chunk(RELIABLE, 2, hello(0)), session_chunk(FRESH_START, 1, struct.pack("<I", 7 << 24 | 16))]))
write("session", "guest_desync.bin",
      session(True, guest_greeting + other_input(20) + [session_chunk(RELIABLE, 2, b"\x05\x08\x01")]))
write("session", "guest_no_answer.bin", session(True, [session_chunk(UNRELIABLE, 5, b"garbage", wait=255)]))
