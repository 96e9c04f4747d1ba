#!/usr/bin/env bash
# Runs every benchmark program of the release build and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
found=0
for b in build/release/bench/*/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "=== $b"
  scripts/session.sh "$b" "$@"
done
[ $found -eq 1 ] || echo "no benchmarks built"
