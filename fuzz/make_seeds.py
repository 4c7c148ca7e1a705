#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus: small valid inputs of every kind, one folder per target.

Usage: make_seeds.py FOLDER (the repository keeps its output in fuzz/seeds; CI checks that this
script still makes exactly that). The output is the same on every run."""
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


def item(enc, desc, note, version):
    out = enc(desc, 128) + struct.pack("<hh", 3, 6)
    out += b"".join(enc(f"info{i}", 64) for i in range(7))
    if version == 200:
        return out + enc(note, 512)
    if version < 200:
        return out
    out += struct.pack("<h", len(note))
    if note:
        out += enc(note, 512)
    return out + struct.pack("<q", 133000000000000000)


# Two categories, three items: the vault that every other seed varies.
BASE = (("General", (("Item", ""), ("Mail", "a note"))), ("Cards", (("Visa", ""),)))


def vault(version, categories=BASE):
    enc = block if version >= 350 else old_block
    out = struct.pack("<i", version)
    out += KEY if version >= 350 else old_block("Cofrix", 32)
    out += struct.pack("<i", len(categories))
    for name, items in categories:
        out += (name.encode("utf-16-le").ljust(128, b"\0") if version == 200 else enc(name, 128))
        out += struct.pack("<ii", 0, len(items))
        out += b"".join(item(enc, desc, note, version) for desc, note in items)
    if version >= 350:
        out += b"\1\0" + b"".join(block(f"L{i}", 64) for i in range(7)) + b"\1\1\1"
    return out


# Changes made on one side since BASE, for the merges.
ADDED = BASE + (("Bank", (("Savings", "sort code"),)),)
EDITED = (("General", (("Item", "changed"), ("Mail", "a note"))), ("Cards", (("Visa", ""),)))
REMOVED = (("General", (("Item", ""),)), ("Cards", ()))
RENAMED = (("Everyday", (("Item", ""), ("Mail", "a note"))), ("Cards", (("Visa", ""),)))
OTHER = (("Work", (("VPN", "token"),)),)

# fuzz/FuzzSupport.h: between the files of one input.
SEPARATOR = b"\n--cofrix-next-file--\n"

XML = """<?xml version="1.0" encoding="UTF-8"?>
<CofrixItems Version="350">
  <Category Name="Cards &amp; Co" Icon="3">
    <Item Icon="12" Type="1">
      <Description>Visa</Description>
      <Info1>4111</Info1><Info2>p&quot;w'd</Info2><Info3>12/2030</Info3><Info4/>
      <Info5>https://a.example/?x=1&amp;y=2</Info5><Info6></Info6><Info7/>
      <Note><![CDATA[Line 1
Line 2]]></Note>
    </Item>
  </Category>
  <Category Name="Empty" Icon="0"/>
</CofrixItems>
"""


def seeds():
    plain = {f"v{version}.pnd": vault(version) for version in (350, 300, 200, 150)}
    # The protected file around v350, under the fixed key of EnvelopeFuzzer (0, 1, ... 63).
    protected = {"p400.pnd": seal(bytes(range(64)), bytes(16), bytes(24), 1, 8, vault(350))}
    v350 = {name: vault(350, content) for name, content in (
        ("base", BASE), ("added", ADDED), ("edited", EDITED), ("removed", REMOVED),
        ("renamed", RENAMED), ("other", OTHER))}
    pairs = {f"{a}-{b}.pair": v350[a] + SEPARATOR + v350[b]
             for a, b in (("base", "added"), ("base", "other"), ("edited", "base"),
                          ("base", "base"))}
    pairs["v300-edited.pair"] = vault(300) + SEPARATOR + v350["edited"]
    # Base, ours, theirs.
    triples = {f"{b}-{o}-{t}.triple": SEPARATOR.join((v350[b], v350[o], v350[t]))
               for b, o, t in (("base", "added", "edited"), ("base", "edited", "removed"),
                               ("base", "renamed", "added"), ("base", "base", "other"),
                               ("base", "removed", "removed"))}
    utf16 = XML.replace('encoding="UTF-8"', 'encoding="UTF-16"').encode("utf-16")
    return {
        "DesktopLoadFuzzer": plain,
        "DeviceLoadFuzzer": plain,
        "EnvelopeFuzzer": protected,
        "XmlImportFuzzer": {"items.xml": XML.encode(), "items-utf16.xml": utf16},
        "ConflictCopyFuzzer": pairs,
        "MergeFuzzer": triples,
    }


def main():
    folder = sys.argv[1]
    for target, files in seeds().items():
        os.makedirs(os.path.join(folder, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
