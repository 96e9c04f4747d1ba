#!/usr/bin/env bash
# Checks a built package: lintian without errors, the launcher and the AppStream data
# valid, and the program runs from the unpacked package.
#   packaging/check-deb.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lintian --fail-on error --suppress-tags no-manual-page "$deb"
dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/com.orvane.masaustu.desktop"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/com.orvane.masaustu.metainfo.xml"
for size in 128 256; do
  identify -format '%wx%h\n' "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/com.orvane.masaustu.png" \
    | grep -qx "${size}x${size}"
done
"$work/root/usr/bin/orvane" --version
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -q 'libsqlcipher1 (>= 4' || { echo "check-deb: no SQLCipher dependency" >&2; exit 1; }
echo "check-deb: $deb is sound"
