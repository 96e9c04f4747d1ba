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

# Detection on the external labelled corpus beside the checkout, dev and held-out halves apart.
echo "=== external corpus (scripts/bench-corpus.sh)"
scripts/bench-corpus.sh

# The page's figures in the browser (open time of a long conversation, the composer's marks),
# against the release build when there is one.
bin=build/release/src/app/orvane
[ -x "$bin" ] || bin=build/debug/src/app/orvane
if [ -x "$bin" ] && [ -f ui/playwright.bench.config.ts ]; then
  echo "=== page (ui/bench, $bin)"
  (cd ui && ORVANE_BIN="$PWD/../$bin" ../scripts/session.sh npx playwright test -c playwright.bench.config.ts --reporter=list)
fi
