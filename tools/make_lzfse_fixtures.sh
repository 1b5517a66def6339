#!/usr/bin/env bash
# Writes the LZFSE test fixtures, tests/platform/compression/fixtures/lzfse/: each text beside
# the stream the format's reference encoder makes of it (NAME and NAME.lzfse). Run by hand when
# the fixtures must change; neither the build nor CI runs it.
#
# The reference encoder's BSD-licensed sources come with Debian's apfs-dkms package, which is
# downloaded and unpacked into a scratch folder, never installed (installing it starts a kernel
# module build). Its kernel includes are mapped onto the C library's by four small shims.
#
# The texts, chosen for the block kinds the encoder writes:
#   hello.txt        14 bytes         stored ("bvx-")
#   noise.bin        3,000 bytes      stored: pseudo-random bytes do not compress
#   gpl3-1000.txt    1,000 bytes      LZVN ("bvxn"), below the encoder's LZFSE threshold
#   gpl3-4096.txt    4,096 bytes      LZFSE ("bvx2"), exactly one output buffer of the decoder loop
#   gpl3-10000.txt   10,000 bytes     LZFSE, two full buffers and 1,808 bytes
#   gpl3.txt         35,149 bytes     LZFSE, the whole GPL-3
#   emoji-test-300k.txt 300,000 bytes LZFSE in two blocks, matches reaching into the first
#   drama.json       a catalogue of the emoji library, as a "jzip" file holds one
# and gpl3-10000.txt.v1.lzfse: the stream of gpl3-10000.txt with "bvx1" headers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/platform/compression/fixtures/lzfse"
gpl=/usr/share/common-licenses/GPL-3
emoji=/usr/share/unicode/emoji/emoji-test.txt
drama="$root/resources/Emojis_Emojis.bundle/jsons/dramas/animalrow.json"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
apt-get download apfs-dkms
dpkg-deb -x apfs-dkms_*.deb unpacked
src="$(echo unpacked/usr/src/linux-apfs-rw-*/lzfse)"

mkdir -p shim/linux
echo '#include <stddef.h>' >shim/linux/stddef.h
printf '#include <stdbool.h>\n#include <stddef.h>\n#include <stdint.h>\n' >shim/linux/types.h
echo '#include <string.h>' >shim/linux/string.h
echo '#include <limits.h>' >shim/linux/limits.h
cat >encode.c <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include "lzfse.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    FILE* in = fopen(argv[1], "rb");
    if (!in || fseek(in, 0, SEEK_END) != 0)
        return 1;
    const long size = ftell(in);
    rewind(in);
    uint8_t* text = malloc((size_t)size + 1);
    if (fread(text, 1, (size_t)size, in) != (size_t)size)
        return 1;
    fclose(in);
    const size_t capacity = (size_t)size + (size_t)size / 8 + 4096;
    uint8_t* stream = malloc(capacity);
    void* scratch = malloc(lzfse_encode_scratch_size());
    const size_t made = lzfse_encode_buffer(stream, capacity, text, (size_t)size, scratch);
    if (made == 0)
        return 1;
    FILE* file = fopen(argv[2], "wb");
    if (!file || fwrite(stream, 1, made, file) != made || fclose(file) != 0)
        return 1;
    return 0;
}
EOF
cc -O2 -w -Ishim -I"$src" -o encode encode.c "$src"/lzfse_encode.c "$src"/lzfse_encode_base.c \
    "$src"/lzfse_fse.c "$src"/lzvn_encode_base.c

rm -rf "$out"
mkdir -p "$out"
printf 'Hello, LZFSE!\n' >"$out/hello.txt"
/usr/bin/python3 -c '
import random, sys
r = random.Random(45)
open(sys.argv[1], "wb").write(bytes(r.randrange(256) for _ in range(3000)))
' "$out/noise.bin"
head -c 1000 "$gpl" >"$out/gpl3-1000.txt"
head -c 4096 "$gpl" >"$out/gpl3-4096.txt"
head -c 10000 "$gpl" >"$out/gpl3-10000.txt"
cp "$gpl" "$out/gpl3.txt"
head -c 300000 "$emoji" >"$out/emoji-test-300k.txt"
cp "$drama" "$out/drama.json"
for text in "$out"/*; do
    ./encode "$text" "$text.lzfse"
done

# The encoder writes no "bvx1" block (tables stored as plain 16-bit numbers): one is made from a
# "bvx2" stream by rewriting its headers, the payloads unchanged.
/usr/bin/python3 - "$out/gpl3-10000.txt.lzfse" "$out/gpl3-10000.txt.v1.lzfse" <<'EOF'
import struct, sys

NBITS = [2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14]

def frequency(bits):
    n = NBITS[bits & 15]
    if n == 8:
        return n, 8 + ((bits >> 4) & 0xF)
    if n == 14:
        return n, 24 + ((bits >> 4) & 0x3FF)
    low = bits & 31
    return n, {2: (low >> 1) & 1, 3: 2 + ((low >> 2) & 1), 5: 4 + ((low >> 3) & 3)}[n]

def field(v, offset, bits):
    return (v >> offset) & ((1 << bits) - 1)

data = open(sys.argv[1], "rb").read()
out, at = b"", 0
while True:
    magic = data[at:at + 4]
    if magic == b"bvx$":
        out += magic
        break
    assert magic == b"bvx2", magic
    raw, v0, v1, v2 = struct.unpack_from("<IQQQ", data, at + 4)
    header_size = field(v2, 0, 32)
    literal_payload, lmd_payload = field(v0, 20, 20), field(v1, 40, 20)
    code = data[at + 32:at + header_size]
    accum, nbits, pos, freqs = 0, 0, 0, []
    for _ in range(20 + 20 + 64 + 256):
        while pos < len(code) and nbits + 8 <= 32:
            accum |= code[pos] << nbits
            nbits, pos = nbits + 8, pos + 1
        n, value = frequency(accum)
        assert n <= nbits
        accum, nbits = accum >> n, nbits - n
        freqs.append(value)
    header = struct.pack("<7I", 0x31787662, raw, literal_payload + lmd_payload,
                         field(v0, 0, 20), field(v0, 40, 20), literal_payload, lmd_payload)
    header += struct.pack("<i4Hi3H", field(v0, 60, 3) - 7,
                          *[field(v1, 10 * i, 10) for i in range(4)], field(v1, 60, 3) - 7,
                          field(v2, 32, 10), field(v2, 42, 10), field(v2, 52, 10))
    header += struct.pack("<360H", *freqs) + b"\0\0"
    assert len(header) == 772
    out += header + data[at + header_size:at + header_size + literal_payload + lmd_payload]
    at += header_size + literal_payload + lmd_payload
open(sys.argv[2], "wb").write(out)
EOF
ls -l "$out"
