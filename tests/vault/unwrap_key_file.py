#!/usr/bin/python3
"""Unwraps a password-mode vault.key.json with Argon2id and AES-256-GCM, independently of
the program, and prints the vault key as lowercase hex.

usage: unwrap_key_file.py KEY_FILE PASSWORD
"""
import json
import sys

from argon2.low_level import Type, hash_secret_raw
from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def main() -> int:
    with open(sys.argv[1], "rb") as f:
        record = json.loads(f.read().decode("utf-8"))
    assert record["mode"] == "password"
    salt = bytes.fromhex(record["salt"])
    nonce = bytes.fromhex(record["nonce"])
    wrapped = bytes.fromhex(record["wrapped"])
    kek = hash_secret_raw(sys.argv[2].encode("utf-8"), salt, time_cost=2, memory_cost=19456,
                          parallelism=1, hash_len=32, type=Type.ID, version=19)
    key = AESGCM(kek).decrypt(nonce, wrapped, b"")
    assert len(key) == 32
    print(key.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
