#!/usr/bin/python3
"""Derives the vault key from a recovery phrase, independently of the program: the BIP-39
seed (PBKDF2-HMAC-SHA512, 2048 rounds, salt "mnemonic"), then HKDF-SHA256 with 32 zero
bytes as salt and the label "yerel-depo-anah-turet-v1" as info. Prints the key as
lowercase hex.

usage: derive_key_from_phrase.py "WORD WORD ..."
"""
import hashlib
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def main() -> int:
    phrase = " ".join(sys.argv[1].split())
    seed = hashlib.pbkdf2_hmac("sha512", phrase.encode("utf-8"), b"mnemonic", 2048, 64)
    key = HKDF(algorithm=hashes.SHA256(), length=32, salt=bytes(32),
               info=b"yerel-depo-anah-turet-v1").derive(seed)
    print(key.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
