#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the program, a
# launcher that starts it and names an installed icon, the icons and the AppStream description.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/hirfut.desktop
[ -f "$desktop" ] || fail "no desktop entry at share/applications/hirfut.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Name)" = "Hírfutár" ] || fail "Name is '$(key Name)'"
[ -n "$(key Comment)" ] || fail "no Comment"
[ "$(key Categories)" = "Utility;" ] || fail "Categories is '$(key Categories)'"
[ "$(key Type)" = "Application" ] || fail "Type is '$(key Type)'"
# The program takes no arguments, so the launcher passes none.
exec_line=$(key Exec)
[ "$exec_line" = "hirfut" ] || fail "Exec is '$exec_line'"
[ -x "$prefix/bin/$exec_line" ] || fail "Exec names bin/$exec_line, which is not installed"

icon=$(key Icon)
[ "$icon" = "hirfut" ] || fail "Icon is '$icon'"
hicolor=$prefix/share/icons/hicolor
[ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 48 128; do
  png=$hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size} px icon"
  file -b "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size x $size PNG"
done

metainfo=$prefix/share/metainfo/hu.hirfutar.hirfut.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo at share/metainfo/hu.hirfutar.hirfut.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">hirfut.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch hirfut.desktop"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no screenshot"
# The whole tree: the launchable's desktop entry and its icon must be where the metainfo says.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"
echo "install tree OK"
