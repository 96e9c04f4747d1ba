#!/usr/bin/env bash
# Makes the update package of a built executable, signs it, and writes its feed entry.
#   ORVANE_RELEASE_KEY=/path/to/minisign.key packaging/release.sh EXECUTABLE VERSION OUTPUT_DIR
# Optional: ORVANE_RELEASE_URL (the address the package will be served from; default the
# vendor's update host), ORVANE_RELEASE_NOTES (release notes for the feed).
# Writes OUTPUT_DIR/<package>.gz, <package>.gz.minisig and update.json. The secret key is
# never copied; minisign asks for its password when it has one.
set -euo pipefail
if [ -z "${ORVANE_RELEASE_KEY:-}" ] || [ ! -f "${ORVANE_RELEASE_KEY}" ]; then
  echo "release: ORVANE_RELEASE_KEY must name the minisign secret key file that signs updates" >&2
  exit 1
fi
exe=$(realpath "$1")
version=$2
out=$(mkdir -p "$3" && realpath "$3")
platform=linux-x86_64-bin
file="orvane-ai-masaustu_${version}_${platform}.gz"
url=${ORVANE_RELEASE_URL:-https://guncelleme.orvane.com.tr/desktop/$file}

# The package: the executable, gzip-compressed. The installed program keeps its own
# permissions; the package carries only the bytes.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/orvane"
if [ "$(head -c 4 "$work/orvane" | tail -c 3)" = "ELF" ]; then
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$work/orvane"
fi
gzip -9n -c "$work/orvane" > "$out/$file"
rm -f "$out/$file.minisig"
minisign -S -s "$ORVANE_RELEASE_KEY" -m "$out/$file" -x "$out/$file.minisig" \
  -t "orvane-ai-masaustu $version $platform"

python3 - "$out/update.json" "$version" "$url" "$out/$file.minisig" "${ORVANE_RELEASE_NOTES:-}" <<'PY'
import base64, datetime, json, sys
path, version, url, sig, notes = sys.argv[1:]
with open(sig, 'rb') as f:
    signature = base64.b64encode(f.read()).decode()
feed = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0).isoformat().replace('+00:00', 'Z'),
    "platforms": {"linux-x86_64-bin": {"url": url, "signature": signature}},
}
with open(path, 'w') as f:
    json.dump(feed, f, ensure_ascii=False, indent=2)
    f.write('\n')
PY
echo "$out/$file"
echo "$out/$file.minisig"
echo "$out/update.json"
