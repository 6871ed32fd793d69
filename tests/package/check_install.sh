#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the program, a
# launcher that starts it and names an installed icon, the icons, the AppStream description and
# the manual page. Then configures the source afresh to see what the address settings put into
# the AppStream description. Usage: check_install.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1
build=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/hirfut.desktop
[ -f "$desktop" ] || fail "no desktop entry at share/applications/hirfut.desktop"
# Valid, and without even a hint.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects the desktop entry: $report"
[ -z "$report" ] || fail "desktop-file-validate has hints for the desktop entry: $report"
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
# Valid, and without even a pedantic hint.
validate() {
  local report
  report=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || fail "appstreamcli rejects $1: $report"
  ! grep -qE '^[EWIP]: ' <<<"$report" || fail "appstreamcli has hints for $1: $report"
}
validate "$metainfo"
grep -q '<launchable type="desktop-id">hirfut.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch hirfut.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" ||
  fail "the metainfo has no release $version: $(grep '<release ' "$metainfo")"
! grep -q 'example\.' "$metainfo" || fail "the metainfo names a placeholder: $(grep 'example\.' "$metainfo")"
# The launcher and the software centre say the same, in English and in Hungarian: the name, the
# one-line summary (the entry's Comment) and the keywords.
agree=$(/usr/bin/python3 - "$desktop" "$metainfo" <<'PY'
import sys, xml.etree.ElementTree as ET
entry = {}
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if "=" in line and not line.startswith("#"):
        key, value = line.split("=", 1)
        entry[key] = value
root = ET.parse(sys.argv[2]).getroot()
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
def texts(path, lang):
    return [e.text for e in root.findall(path) if e.get(LANG) == lang]
problems = []
for lang, suffix in ((None, ""), ("hu", "[hu]")):
    name = texts("name", lang) or texts("name", None)
    pairs = (("Name", name), ("Comment", texts("summary", lang)))
    for key, wanted in pairs:
        if [entry.get(key + suffix)] != wanted:
            problems.append("%s%s=%s, the metainfo: %s" % (key, suffix, entry.get(key + suffix), wanted))
    words = [w for w in entry.get("Keywords" + suffix, "").split(";") if w]
    if words != texts("keywords/keyword", lang):
        problems.append("Keywords%s=%s, the metainfo: %s" % (suffix, words, texts("keywords/keyword", lang)))
print("\n".join(problems))
PY
) || fail "cannot compare the desktop entry with the metainfo"
[ -z "$agree" ] || fail "the desktop entry and the metainfo disagree:"$'\n'"$agree"
for key in Name GenericName Comment Keywords; do
  [ -n "$(key "$key\\[hu\\]")" ] || fail "the desktop entry has no ${key}[hu]"
done
[ "$(key Keywords)" = "news;ticker;scrolling;text;marquee;" ] || fail "Keywords is '$(key Keywords)'"
# The whole tree: the launchable's desktop entry and its icon must be where the metainfo says.
appstreamcli validate-tree --pedantic --no-net "$prefix" || fail "appstreamcli rejects the installed tree"

# The manual page, read as man-db reads it (and as lintian checks it): no warnings from groff.
man1=$prefix/share/man/man1/hirfut.1
[ -f "$man1" ] || fail "no manual page at share/man/man1/hirfut.1"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings:"$'\n'"$warnings"
grep -q "^\.TH HIRFUT 1 [0-9-]* \"H.*r $version\"" "$man1" ||
  fail "the manual page is not for version $version: $(grep '^\.TH' "$man1")"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man1" 2>&1)
grep -q '^ *hirfut - ' <<<"$page" || fail "the manual page has no NAME line: $(head -5 <<<"$page")"
echo "install tree OK"
# The platform choice: the manual page tells it in sentences of README.md's "Wayland sessions",
# word for word, so that the two cannot come to disagree (as they once did about whether native
# Wayland is see-through).
platform=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -E ascii -l "$man1" 2>/dev/null | col -bx |
  sed -n '/^ *QT_QPA_PLATFORM$/,/^ \{7\}[^ ]/p' | sed '1d;$d')
[ -n "$platform" ] || fail "the manual page has no entry for QT_QPA_PLATFORM"
readme=$(sed -n '/^## Wayland sessions/,/^## /p' "$source_dir/README.md" | sed '1d;$d')
[ -n "$readme" ] || fail "README.md has no section \"Wayland sessions\""
disagree=$(perl -e '
  sub sentences { my $t = shift; $t =~ s/[`*]//g; $t =~ s/\s+/ /g; $t =~ s/^ | $//g;
                  return split /(?<=\.) (?=[A-Z])/, $t }
  my %readme = map { $_ => 1 } sentences($ARGV[1]);
  print "  $_\n" for grep { !$readme{$_} } sentences($ARGV[0]);' "$platform" "$readme")
[ -z "$disagree" ] || fail "the manual page says of QT_QPA_PLATFORM what README.md's \"Wayland sessions\" does not:"$'\n'"$disagree"
echo "manual page and README agree on the platform"

# The address settings: a real address gives the url and screenshot elements, escaped for XML;
# a placeholder left by an old build folder gives none; anything but http(s) stops the configure.
scratch=$prefix/configure
configure() {
  cmake -S "$source_dir" -B "$scratch" -DBUILD_TESTING=OFF "$@" \
    >"$prefix/configure.log" 2>&1
}
generated=$scratch/data/hu.hirfutar.hirfut.metainfo.xml
configure -DHIRFUT_HOMEPAGE='https://hirfutar.hu/?lang=hu&view=1' \
  -DHIRFUT_SCREENSHOT_URL=https://hirfutar.hu/screenshot.png ||
  fail "configure with addresses failed: $(cat "$prefix/configure.log")"
validate "$generated"
grep -qF '<url type="homepage">https://hirfutar.hu/?lang=hu&amp;view=1</url>' "$generated" ||
  fail "no escaped home page: $(grep -A1 '<url' "$generated")"
grep -qF '<image>https://hirfutar.hu/screenshot.png</image>' "$generated" || fail "no screenshot image"
configure -DHIRFUT_HOMEPAGE=https://example.org/hirfut \
  -DHIRFUT_SCREENSHOT_URL=https://example.org/hirfut/screenshot.png ||
  fail "configure with the old placeholders failed: $(cat "$prefix/configure.log")"
validate "$generated"
! grep -qE '<url|<screenshot' "$generated" || fail "placeholders reach the metainfo"
if configure -DHIRFUT_HOMEPAGE='javascript:alert(1)' -DHIRFUT_SCREENSHOT_URL=; then
  fail "a javascript: home page was accepted"
fi
grep -q 'HIRFUT_HOMEPAGE must be an http' "$prefix/configure.log" ||
  fail "the configure failed for another reason: $(cat "$prefix/configure.log")"
echo "metainfo addresses OK"
