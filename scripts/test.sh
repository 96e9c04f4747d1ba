#!/usr/bin/env bash
# Every suite: the page's unit tests, the C++ suites (debug and sanitizer builds) and the
# end-to-end tests against `orvane serve`, each inside a private desktop session.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

step "page: build and unit tests"
bash scripts/build-ui.sh
if [ -f ui/package.json ]; then (cd ui && npm test --silent); fi

step "C++: debug build"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
step "C++: debug tests"
scripts/session.sh ctest --preset debug -j "$jobs"

step "C++: sanitizer build (ASan + UBSan)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
step "C++: sanitizer tests"
scripts/session.sh ctest --preset asan -j "$jobs" -LE 'no-asan'

if [ -f ui/playwright.config.ts ]; then
  step "page: end-to-end tests against orvane serve"
  (cd ui && ORVANE_BIN="$PWD/../build/debug/src/app/orvane" ../scripts/session.sh npx playwright test)
fi
