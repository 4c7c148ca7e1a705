#!/usr/bin/env bash
# Makes the screenshots' demonstration vault OUT (password "demo") from demo-vault.xml, whose
# entries are all made up. Usage: make-demo-vault.sh COFRIX_CLI OUT
set -euo pipefail
cli=$1
out=$2
here=$(dirname "$0")
# An empty current-format vault: version, the password's MD5 over UTF-16LE (also the RC4 key),
# no categories, then the seven custom field labels, blank, as fuzz/make_seeds.py writes them.
python3 - "$out" <<'PY'
import hashlib, struct, sys
key = hashlib.md5("demo".encode("utf-16-le")).digest()
def rc4(data):
    s, j = list(range(256)), 0
    for i in range(256):
        j = (j + s[i] + key[i % 16]) % 256
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for byte in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) % 256])
    return bytes(out)
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<i", 350) + key + struct.pack("<i", 0)
            + b"\1\0" + rc4(bytes(64)) * 7 + b"\1\1\1")
PY
printf 'demo\n' | "$cli" import "$out" "$here/demo-vault.xml" >/dev/null
