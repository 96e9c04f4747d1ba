#!/usr/bin/env bash
# Detection on the external labelled corpus, scored by the corpus's own scorer through
# `orvane mask --json`: the dev half and the held-out half apart, each without and with the
# corpus's dictionary. The corpus lives beside the checkout, in ../shared/corpus (or where
# ORVANE_EXTERNAL_CORPUS points); without it this says so and stops.
#
# Rules are tuned on the dev half and on bench/masking/labelled only; the held-out half is
# measured, never tuned on.
#   scripts/bench-corpus.sh [--split dev|heldout] [--detector current|seed] [--full]
set -euo pipefail
cd "$(dirname "$0")/.."

corpus="${ORVANE_EXTERNAL_CORPUS:-$(cd .. && pwd)/shared/corpus}"
bin="${ORVANE_BIN:-build/release/src/app/orvane}"
splits=(dev heldout)
detector=current
full=0
while [ $# -gt 0 ]; do
  case "$1" in
    --split) splits=("$2"); shift 2 ;;
    --detector) detector="$2"; shift 2 ;;
    --full) full=1; shift ;;
    *) echo "bench-corpus: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ ! -f "$corpus/score.py" ] || [ ! -f "$corpus/corpus.jsonl" ]; then
  echo "external corpus: not found in $corpus (expected score.py and corpus.jsonl); not measured"
  exit 0
fi
if [ ! -x "$bin" ]; then
  echo "external corpus: $bin is not built; not measured"
  exit 0
fi

for split in "${splits[@]}"; do
  echo "--- external corpus, $split half, detector $detector ($(date -u '+%Y-%m-%d %H:%M UTC'))"
  summary=()
  [ $full -eq 1 ] || summary=(--summary)
  python3 "$corpus/score.py" --bin "$bin" --split "$split" --detector "$detector" "${summary[@]}"
  echo "--- with the corpus's dictionary: totals"
  python3 "$corpus/score.py" --bin "$bin" --split "$split" --detector "$detector" --dictionary --summary |
    awk '/^Recall/ {section = "recall"} /^Precision/ {section = "precision"} $1 == "all" {print "  " section ": " $0}'
done
