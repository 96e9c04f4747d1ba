#!/usr/bin/env bash
# Builds the page into ui/dist (which the C++ build embeds) when its sources changed.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f ui/package.json ] || exit 0
cd ui
stamp=dist/.orvane-build
# The page's command types come from the declaration at the repository's top.
if [ -f "$stamp" ] && [ -z "$(find src index.html public package.json vite.config.* tsconfig*.json scripts ../contract -newer "$stamp" 2>/dev/null | head -1)" ]; then
  exit 0
fi
npm run build
touch "$stamp"
