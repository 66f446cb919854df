#!/usr/bin/env bash
# check-desktop-files.sh SOURCE_DIR ICON_DIR APP_ID: the menu entry, the
# AppStream data, the manual pages and the drawn icons, each checked by the
# desktop's own tools.
set -euo pipefail
src="$1" icons="$2" id="$3"
failed=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failed=1; }

desktop-file-validate "$src/$id.desktop" || fail "desktop-file-validate $id.desktop"
grep -qx "Icon=$id" "$src/$id.desktop" || fail "the menu entry does not name the icon $id"
appstreamcli validate --no-net "$src/$id.metainfo.xml" || fail "appstreamcli validate $id.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$src/$id.metainfo.xml" ||
  fail "the AppStream data does not launch $id.desktop"

for page in "$src"/man/*.1; do
  # As lintian runs it: any warning of groff or man is a fault of the page.
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)" ||
    fail "man cannot format $page"
  [ -z "$warnings" ] || fail "man --warnings on $page: $warnings"
done

for size in 16 22 24 32 48 64 128 256; do
  png="$icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || { fail "no $png"; continue; }
  # As large as its folder says; some pixels opaque, some transparent.
  got="$(identify -format '%wx%h %[fx:maxima.a] %[fx:minima.a]' "$png")"
  [ "$got" = "${size}x${size} 1 0" ] || fail "$png is not a ${size}x${size} mark on a clear ground ($got)"
done
svg="$icons/hicolor/scalable/apps/$id.svg"
if [ -f "$svg" ]; then
  grep -q '<svg' "$svg" && grep -q '<path' "$svg" || fail "$svg holds no drawing"
  grep -qi '#1f6fc5' "$svg" || fail "$svg lacks the mark's blue"
else
  fail "no $svg"
fi
exit "$failed"
