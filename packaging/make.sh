#!/usr/bin/env bash
# The release build, then the Debian package or the signed update.
#   packaging/make.sh package   build/package/orvane-ai-masaustu_<version>_<arch>.deb, checked
#   packaging/make.sh release   build/update/: the update package, its signature, update.json
# With ORVANE_RELEASE_KEY (a minisign secret key file) the program is built to trust
# that key's public half for updates; `release` requires it.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:?package or release}

configure=(cmake --preset release)
if [ -n "${ORVANE_RELEASE_KEY:-}" ]; then
  [ -f "$ORVANE_RELEASE_KEY" ] || { echo "make: ORVANE_RELEASE_KEY does not name a file" >&2; exit 1; }
  pub=$(mktemp)
  trap 'rm -f "$pub"' EXIT
  rm -f "$pub"
  minisign -R -s "$ORVANE_RELEASE_KEY" -p "$pub" >/dev/null
  configure+=(-DORVANE_UPDATE_PUBKEY="$(base64 -w0 "$pub")")
elif [ "$what" = release ]; then
  echo "make release: set ORVANE_RELEASE_KEY to the minisign secret key file that signs updates" >&2
  exit 1
fi
"${configure[@]}" >/dev/null
cmake --build --preset release --target orvane -j "${JOBS:-$(nproc)}"
exe=build/release/src/app/orvane
version=$("$exe" --version | awk '{print $NF}')

case "$what" in
  package)
    deb=$(bash packaging/build-deb.sh "$exe" build/package)
    bash packaging/check-deb.sh "$deb"
    echo "$deb"
    ;;
  release)
    bash packaging/release.sh "$exe" "$version" build/update
    ;;
  *)
    echo "make.sh: package or release" >&2
    exit 2
    ;;
esac
