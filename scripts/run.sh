#!/usr/bin/env bash
# Starts the program: the window when a display is available, otherwise `orvane serve`.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/src/app/orvane
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "Ekran bulunamadı: program tarayıcı için 'orvane serve' olarak başlatılıyor." >&2
exec "$bin" serve "$@"
