#!/usr/bin/env python3
"""Makes sample_env.json.bin, the environment file the launcher must write for the sample
inputs of environment_file_test.cpp: the marker, then the text under XXTEA (the published
corrected block TEA, little-endian words, the text's length as a last word, the key cut or
zero-padded to 16 bytes). Written apart from the launcher's own codec, so the test compares
with an answer the code under test did not make."""
import struct
import sys

MARKER = b"Zk5vRa9e"
KEY = b"Pw8cTn2Qho"
TEXT = ('{"channel":12,"gm":3,"resolution":"1280x720","serverId":42,"oper_mode":1,'
        '"modlist":"http://mods.example/list","signkey":"sig\\"n\\\\key","user_name":"玩家",'
        '"small_user_name":"sub\tname",'
        '"user_id":"u100","original_user_id":"o1","token":"tok","dira_small_id":"s9",'
        '"ext_uid":"ext","dira_subject":"subj","dira_game_id":"g1","dira_agent_id":"a1",'
        '"dira_place_id":"p1","dira_game_name":"Hello","modID":"","subModID":"",'
        '"PCPlatform":"1","place_id":"p1","promote_id":"pr1","ext_token":"et",'
        '"sdkAppid":"app","sdkChannel":"ch"}')
DELTA = 0x9E3779B9
M32 = 0xFFFFFFFF


def encrypt(data: bytes, key: bytes) -> bytes:
    padded = data + b"\0" * (-len(data) % 4)
    v = list(struct.unpack("<%dI" % (len(padded) // 4), padded)) + [len(data)]
    k = struct.unpack("<4I", (key[:16] + b"\0" * 16)[:16])
    n = len(v)
    rounds = 6 + 52 // n
    total, z = 0, v[-1]
    for _ in range(rounds):
        total = (total + DELTA) & M32
        e = (total >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            mx = ((((z >> 5) ^ (y << 2) & M32) + ((y >> 3) ^ (z << 4) & M32)) & M32) ^ \
                 (((total ^ y) + (k[(p & 3) ^ e] ^ z)) & M32)
            v[p] = (v[p] + mx) & M32
            z = v[p]
    return struct.pack("<%dI" % n, *v)


out = sys.argv[1] if len(sys.argv) > 1 else "sample_env.json.bin"
with open(out, "wb") as f:
    f.write(MARKER + encrypt(TEXT.encode("utf-8"), KEY))
