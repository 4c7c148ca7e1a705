#!/usr/bin/env python3
"""Writes small valid data files of every version into a seed folder for the fuzzers."""
import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "vault", "fixtures"))
from make_envelope_vector import seal  # noqa: E402


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


KEY = hashlib.md5("fuzz".encode("utf-16-le")).digest()


def block(text, size):
    return rc4(KEY, text.encode("utf-16-le").ljust(size, b"\0"))


def old_block(text, size):
    return rc4(KEY, text.encode("utf-16-le")).ljust(size, b"\0")


def item(enc, note, version):
    out = enc("Item", 128) + struct.pack("<hh", 3, 6)
    out += b"".join(enc(f"info{i}", 64) for i in range(7))
    if version == 200:
        return out + enc(note, 512)
    if version < 200:
        return out
    out += struct.pack("<h", len(note))
    if note:
        out += enc(note, 512)
    return out + struct.pack("<q", 133000000000000000)


def vault(version):
    enc = block if version >= 350 else old_block
    out = struct.pack("<i", version)
    out += KEY if version >= 350 else old_block("Cofrix", 32)
    out += struct.pack("<i", 2)
    for name, notes in (("General", ["", "a note"]), ("Cards", [""])):
        out += (name.encode("utf-16-le").ljust(128, b"\0") if version == 200 else enc(name, 128))
        out += struct.pack("<ii", 0, len(notes))
        out += b"".join(item(enc, note, version) for note in notes)
    if version >= 350:
        out += b"\1\0" + b"".join(block(f"L{i}", 64) for i in range(7)) + b"\1\1\1"
    return out


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for version in (350, 300, 200, 150):
    with open(os.path.join(folder, f"v{version}.pnd"), "wb") as f:
        f.write(vault(version))
# The protected file around v350, under the fixed key of EnvelopeFuzzer (0, 1, ... 63).
with open(os.path.join(folder, "p400.pnd"), "wb") as f:
    f.write(seal(bytes(range(64)), bytes(16), bytes(24), 1, 8, vault(350)))
