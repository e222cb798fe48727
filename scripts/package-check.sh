#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a package
# manager read: the installed tool runs, the desktop entry and the AppStream file
# validate, both manual pages format without warnings, and the .deb holds the files.
# Usage: scripts/package-check.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "package-check: FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
"$prefix/bin/orvanel-tool" --version | grep -q "1.0" || fail "installed orvanel-tool --version"
"$prefix/bin/orvanel" --version | grep -q "1.0" || fail "installed orvanel --version"
"$prefix/bin/orvanel-tool" info "$prefix/share/orvanel/demo.mid" > /dev/null ||
    fail "installed orvanel-tool cannot read the installed demo song"

desktop-file-validate "$prefix/share/applications/org.orvanel.Player.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.orvanel.Player.metainfo.xml"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$prefix/share/mime/packages/org.orvanel.Player.xml" || fail "the MIME type file is not XML"

for page in orvanel orvanel-tool; do
    warnings=$(MANWIDTH=80 man --warnings -l -E UTF-8 "$prefix/share/man/man1/$page.1.gz" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done

(cd "$build" && rm -f orvanel_*.deb && cpack -G DEB > cpack.log 2>&1) || {
    cat "$build/cpack.log" >&2
    fail "cpack -G DEB"
}
deb=$(ls "$build"/orvanel_*.deb)
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/orvanel usr/bin/orvanel-tool \
    usr/share/applications/org.orvanel.Player.desktop \
    usr/share/mime/packages/org.orvanel.Player.xml \
    usr/share/metainfo/org.orvanel.Player.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/org.orvanel.Player.svg \
    usr/share/icons/hicolor/48x48/apps/org.orvanel.Player.png \
    usr/share/icons/hicolor/256x256/apps/org.orvanel.Player.png \
    usr/share/man/man1/orvanel.1.gz usr/share/man/man1/orvanel-tool.1.gz; do
    grep -q " \./$file\$" <<< "$contents" || fail "$deb lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in fluid-soundfont-gm libqt6widgets6 libfluidsynth3 librtmidi6 libjack-jackd2-0 \
    libavcodec59 qt6-qpa-plugins; do
    grep -q "$package" <<< "$depends" || fail "$deb does not depend on $package"
done
echo "package-check: $(basename "$deb") and the install prefix are fine"
