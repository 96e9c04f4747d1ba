#!/usr/bin/env bash
# Builds the Debian package of the program from a built executable.
#   packaging/build-deb.sh EXECUTABLE OUTPUT_DIR
# Writes OUTPUT_DIR/orvane-ai-masaustu_<version>_<arch>.deb and prints its path.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")

name=orvane-ai-masaustu
app_id=com.orvane.masaustu
version=$("$exe" --version | awk '{print $NF}')
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

install -D -m 0755 "$exe" "$root/usr/bin/orvane"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/orvane"
install -D -m 0644 "$here/$app_id.desktop" "$root/usr/share/applications/$app_id.desktop"
install -D -m 0644 "$here/$app_id.metainfo.xml" "$root/usr/share/metainfo/$app_id.metainfo.xml"
install -D -m 0644 "$here/icons/$app_id.svg" "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
for size in 128 256; do
  dir="$root/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w $size -h $size "$here/icons/$app_id.svg" -o "$dir/$app_id.png"
  chmod 0644 "$dir/$app_id.png"
done
install -D -m 0644 "$here/copyright" "$root/usr/share/doc/$name/copyright"
mkdir -p "$root/usr/share/man/man1"
gzip -9n -c "$here/orvane.1" > "$root/usr/share/man/man1/orvane.1.gz"
date_r=$(date -u -R)
printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Orvane <destek@orvane.com.tr>  %s\n' \
  "$name" "$version" "$version" "$date_r" | gzip -9n > "$root/usr/share/doc/$name/changelog.gz"
chmod 0644 "$root/usr/share/man/man1/orvane.1.gz" "$root/usr/share/doc/$name/changelog.gz"

# Runtime dependencies from the libraries the program links (SQLCipher 4 among them).
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" > "$work/debian/control"
# The window's libraries (GTK, WebKitGTK) and the document readers' (poppler, Tesseract,
# libseccomp) are those of the two modules the executable carries inside it; the build
# leaves a copy of each beside it.
for module in orvane_gui.so orvane_extract.so; do
  [ -f "$(dirname "$exe")/$module" ] || { echo "build-deb: $(dirname "$exe")/$module is missing" >&2; exit 1; }
  cp "$(dirname "$exe")/$module" "$work/$module"
done
depends=$(cd "$work" && dpkg-shlibdeps -O -e root/usr/bin/orvane -e orvane_gui.so -e orvane_extract.so 2>/dev/null \
  | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "build-deb: no dependencies found" >&2; exit 1; }
# The vault is SQLCipher 4 (bookworm-backports); the library's own minimum would admit 3.x.
depends=$(echo "$depends" | sed -E 's/libsqlcipher1( \([^)]*\))?/libsqlcipher1 (>= 4.5)/')
# The vault key lives in the Secret Service; recommend a provider of it.
recommends="gnome-keyring | kwalletmanager"

mkdir -p "$root/DEBIAN"
cat > "$root/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: Orvane <destek@orvane.com.tr>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: $recommends
Section: utils
Priority: optional
Homepage: https://orvane.com.tr/
Description: Orvane AI Masaüstü — yerel-öncelikli hukuk asistanı
 Masks the personal data in texts meant for an AI assistant (names, companies,
 Turkish identity and tax numbers, IBANs, phones, e-mails, addresses, case
 numbers) and keeps the real values, the mapping tables and the conversations
 in an encrypted vault on the device.
CONTROL

deb="$out/${name}_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
