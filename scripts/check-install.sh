#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks what a distribution would check:
# menu entries, AppStream metadata, the MIME type, the manual page, the installed programs, and
# the Debian package made by CPack. Usage: scripts/check-install.sh [BUILD_FOLDER] (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/usr
root="$work/root"
share="$root$prefix/share"

step() { printf '\n== %s\n' "$*"; }

step "install into $root$prefix"
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null

step "desktop-file-validate"
desktop-file-validate "$share"/applications/org.cofrix.Desktop.desktop \
  "$share"/applications/org.cofrix.Handheld.desktop

step "appstreamcli validate --no-net"
appstreamcli validate --no-net "$share"/metainfo/org.cofrix.Desktop.metainfo.xml \
  "$share"/metainfo/org.cofrix.Handheld.metainfo.xml

step "MIME type"
mime="$share/mime/packages/cofrix-vault.xml"
xmllint --noout "$mime"
for schema in /usr/share/shared-mime-info/shared-mime-info.rng /usr/share/xml/shared-mime-info.rng; do
  if [ -f "$schema" ]; then
    xmllint --noout --relaxng "$schema" "$mime"
  fi
done
# The database tool reads the file as the system will, and files the type under its name.
update-mime-database "$share/mime"
grep -q '<glob pattern="\*.pnd"/>' "$share/mime/application/x-cofrix-vault.xml"
grep -qx 'application/x-cofrix-vault:\*.pnd' "$share/mime/globs" 2>/dev/null ||
  grep -q 'application/x-cofrix-vault:\*.pnd' "$share/mime/globs2"
echo "application/x-cofrix-vault: *.pnd"

step "man -l cofrix-cli.1"
page="$share/man/man1/cofrix-cli.1.gz"
MANWIDTH=80 MANPAGER=cat PAGER=cat man -l "$page" > "$work/man.txt"
grep -q '^NAME' "$work/man.txt"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
echo "$(wc -l < "$work/man.txt") lines, no warnings"

step "installed programs"
"$root$prefix/bin/cofrix-cli" --version
QT_QPA_PLATFORM=offscreen "$root$prefix/bin/cofrix-desktop" --version
QT_QPA_PLATFORM=offscreen "$root$prefix/bin/cofrix-device" --version

step "cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log") || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=$(ls "$work"/package/cofrix_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents.txt"
for path in ./usr/bin/cofrix-cli ./usr/bin/cofrix-desktop ./usr/bin/cofrix-device \
  ./usr/share/applications/org.cofrix.Desktop.desktop \
  ./usr/share/applications/org.cofrix.Handheld.desktop \
  ./usr/share/metainfo/org.cofrix.Desktop.metainfo.xml \
  ./usr/share/metainfo/org.cofrix.Handheld.metainfo.xml \
  ./usr/share/mime/packages/cofrix-vault.xml \
  ./usr/share/man/man1/cofrix-cli.1.gz \
  ./usr/share/icons/hicolor/scalable/apps/org.cofrix.Desktop.svg \
  ./usr/share/icons/hicolor/scalable/apps/org.cofrix.Handheld.svg \
  ./usr/share/icons/hicolor/48x48/apps/org.cofrix.Desktop.png \
  ./usr/share/icons/hicolor/256x256/apps/org.cofrix.Handheld.png; do
  grep -qx -- "$path" "$work/contents.txt" || {
    echo "the package lacks $path" >&2
    exit 1
  }
done
# Only what the prefix should hold: nothing from the build folder or the temporary root.
if grep -v '^\./usr/' "$work/contents.txt" | grep -qv '^\./$'; then
  echo "the package holds files outside /usr" >&2
  exit 1
fi
info=$(dpkg-deb -I "$deb")
depends=$(sed -n 's/^ Depends: //p' <<< "$info")
if [ -z "$depends" ]; then
  echo "the package has no Depends line" >&2
  exit 1
fi
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, $(wc -l < "$work/contents.txt") entries"
echo "Depends: $depends"
