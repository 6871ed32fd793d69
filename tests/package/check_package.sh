#!/usr/bin/env bash
# Builds the Debian packages as a maintainer and a sponsor do, from a copy of the source in a
# scratch folder: the upstream tarball (tools/orig-tarball.sh) and the source package
# (`dpkg-buildpackage -us -uc -S`), then the binary package (`dpkg-buildpackage -us -uc -b`) from
# the unpacked .dsc. It checks them: the .dsc unpacks to the tree, the build and
# `debian/rules clean` leave no file behind that git would see, `lintian --pedantic -I` has
# nothing to say of either, the version, dependencies and files are right; then, as root, that
# `apt-get install` installs it, `man hirfut` shows the page, /usr/bin/hirfut starts on a virtual
# display, autopkgtest passes debian/tests on it, and `apt-get remove` leaves nothing behind.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR VERSION
#   BUILD_DIR is the suite's own build, whose tests on the offscreen platform the package build
#   runs. The suite has run them already, so the package is built with DEB_BUILD_OPTIONS=nocheck
#   unless HIRFUT_PACKAGE_CHECK=1.
# Exit status 77 (skipped) when everything that could run passed but a part could not run here.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$2
version=$3
work=$(mktemp -d)
chmod 755 "$work"  # apt reads the package as its own unprivileged user
installed=0
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q "$@"; }
cleanup() {
  # A failed check must not leave the package on the machine.
  if [ "$installed" = 1 ]; then apt_get remove -y hirfut >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
skipped=()

# The package build runs exactly the tests labelled offscreen; they must need no X server.
ctest --test-dir "$build" --show-only=json-v1 -L offscreen >"$work/offscreen.json" ||
  fail "ctest cannot list the offscreen tests in $build"
perl -MJSON::PP -e '
  my $tests = decode_json(do { local $/; <STDIN> })->{tests};
  die "no test carries the label offscreen\n" unless @$tests;
  for my $t (@$tests) {
    my ($env) = map { $_->{value} } grep { $_->{name} eq "ENVIRONMENT" } @{ $t->{properties} };
    die "$t->{name} is labelled offscreen but does not run on it\n"
      unless grep { $_ eq "QT_QPA_PLATFORM=offscreen" } @{ $env || [] };
    die "$t->{name} is labelled offscreen but starts an X server\n"
      if grep { /xvfb/i } @{ $t->{command} || [] };
  }' <"$work/offscreen.json" || fail "the offscreen label is wrong"

# The copy: what git would commit now, tracked and new files as they are, nothing ignored.
tree=$work/hirfut-$version
mkdir "$tree"
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z -co --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -c --null -T -) | tar -x -C "$tree"
else
  tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' --exclude=./out --exclude=./.git \
    -c . | tar -x -C "$tree"
fi
# A snapshot, to see afterwards what the build left.
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=check -c user.email=check@localhost commit -qm snapshot

changelog=$tree/debian/changelog
deb_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
[ "${deb_version%-*}" = "$version" ] ||
  fail "debian/changelog is at $deb_version, the CMake project at $version"

# The source package as a sponsor gets it: the upstream tarball made from the commit
# (tools/orig-tarball.sh), `dpkg-buildpackage -S`, and lintian on it.
(
  cd "$tree"
  unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR
  bash tools/orig-tarball.sh --out "$work" && dpkg-buildpackage -us -uc -S
) >"$work/source.log" 2>&1 || {
  tail -n 40 "$work/source.log" >&2
  fail "the source package could not be made (tools/orig-tarball.sh, dpkg-buildpackage -S)"
}
upstream_version=${deb_version#*:}
upstream_version=${upstream_version%-*}
dsc=$work/hirfut_${deb_version#*:}.dsc
{ [ -f "$dsc" ] && [ -f "$work/hirfut_${upstream_version}.orig.tar.xz" ]; } ||
  fail "no .dsc and .orig.tar.xz; made: $(ls "$work")"
# The .dsc holds the whole tree: unpacked, it is the commit's files, debian/ included; only
# what dpkg-source leaves out by design differs (debian/.gitignore, which dpkg-source never
# packs; quilt's .pc; debian/files, the list the source build wrote).
rm -f "$tree/debian/files"
mkdir "$work/dsc"
dpkg-source -x "$dsc" "$work/dsc/hirfut-$version" >"$work/unpack.log" 2>&1 ||
  { cat "$work/unpack.log" >&2; fail "dpkg-source -x $(basename "$dsc") failed"; }
unpacked=$work/dsc/hirfut-$version
differs=$(diff -r -q --exclude=.git --exclude=.pc "$tree" "$unpacked" 2>&1 |
  grep -vxF "Only in $tree/debian: .gitignore" || true)
[ -z "$differs" ] || fail "the unpacked source package differs from the tree:"$'\n'"$differs"

# Lintian, pedantic and with its informational tags: nothing to say (its one remark about being
# run as root, as CI runs it, is no finding).
lint() {
  local status=0 report
  report=$(lintian --pedantic -I "$@" 2>&1) || status=$?
  report=$(grep -vxF 'running with root privileges is not recommended!' <<<"$report" || true)
  { [ "$status" = 0 ] && [ -z "$report" ]; } || fail "lintian $(basename "$1") (status $status):"$'\n'"$report"
}
if command -v lintian >/dev/null; then
  lint "$work/hirfut_${deb_version#*:}_source.changes"
else
  skipped+=("lintian is not installed")
fi

# The binary package, built from the unpacked .dsc as a buildd builds it. A snapshot first, to
# see afterwards what the build left beyond what the tree's debian/.gitignore names (dpkg-source
# does not pack that file: it is put back for the snapshot only).
cp "$tree/debian/.gitignore" "$unpacked/debian/.gitignore"
git -C "$unpacked" init -q
git -C "$unpacked" add -A
git -C "$unpacked" -c user.name=check -c user.email=check@localhost commit -qm snapshot
options="parallel=2"
[ "${HIRFUT_PACKAGE_CHECK:-0}" = 1 ] || options="nocheck $options"
(
  cd "$unpacked"
  unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR
  DEB_BUILD_OPTIONS="$options" nice -n 10 dpkg-buildpackage -us -uc -b
) >"$work/build.log" 2>&1 || {
  tail -n 80 "$work/build.log" >&2
  fail "dpkg-buildpackage -us -uc -b failed (DEB_BUILD_OPTIONS=$options)"
}
if [ "${HIRFUT_PACKAGE_CHECK:-0}" = 1 ]; then
  echo "the package build compiled $(grep -c 'Building CXX object' "$work/build.log") files and" \
    "ran its tests: $(grep -E '^[0-9]+% tests passed' "$work/build.log" | tail -n 1)"
fi
left=$(git -C "$unpacked" status --porcelain)
[ -z "$left" ] || fail "the package build leaves files that git would commit:"$'\n'"$left"
(cd "$unpacked" && debian/rules clean) >"$work/clean.log" 2>&1 ||
  { cat "$work/clean.log" >&2; fail "debian/rules clean failed"; }
left=$(git -C "$unpacked" status --porcelain --ignored)
[ -z "$left" ] || fail "debian/rules clean leaves:"$'\n'"$left"

arch=$(dpkg --print-architecture)
deb=$work/dsc/hirfut_${deb_version#*:}_$arch.deb
changes=$work/dsc/hirfut_${deb_version#*:}_$arch.changes
{ [ -f "$deb" ] && [ -f "$changes" ]; } || fail "no $(basename "$deb") and .changes; made: $(ls "$work/dsc")"
if command -v lintian >/dev/null; then lint "$changes"; fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$deb_version" ] || fail "Version is '$(field Version)'"
depends=$(field Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 libxcb1 fonts-liberation; do
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done

# Only files under /usr, and exactly these; no maintainer scripts and no conffiles, so that
# removing the package takes away all it brought.
contents=$(dpkg-deb -c "$deb")
listing=$(awk '$1 !~ /^d/ {print $NF}' <<<"$contents" | sort)
expected=$(sort <<'LIST'
./usr/bin/hirfut
./usr/share/applications/hirfut.desktop
./usr/share/doc/hirfut/changelog.Debian.gz
./usr/share/doc/hirfut/copyright
./usr/share/icons/hicolor/128x128/apps/hirfut.png
./usr/share/icons/hicolor/48x48/apps/hirfut.png
./usr/share/icons/hicolor/scalable/apps/hirfut.svg
./usr/share/lintian/overrides/hirfut
./usr/share/man/man1/hirfut.1.gz
./usr/share/metainfo/hu.hirfutar.hirfut.metainfo.xml
LIST
)
[ "$listing" = "$expected" ] || fail "file list differs:"$'\n'"$(diff <(echo "$expected") <(echo "$listing"))"
grep -q -- '^-rwxr-xr-x root/root .* ./usr/bin/hirfut$' <<<"$contents" ||
  fail "usr/bin/hirfut is not an executable owned by root"
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | tr '\n' ' ')
[ "$control_files" = "./ ./control ./md5sums " ] || fail "control files: $control_files"

dpkg-deb -x "$deb" "$work/root"
# A run path into the build tree or $ORIGIN would be wrong for a program in /usr/bin.
if readelf -d "$work/root/usr/bin/hirfut" | grep -qE 'RPATH|RUNPATH'; then
  fail "usr/bin/hirfut carries a run path: $(readelf -d "$work/root/usr/bin/hirfut" | grep -E 'RPATH|RUNPATH')"
fi
# Hardened as dpkg-buildflags makes it (debian/rules), the build system's own flags left out.
hardened=$(bash "$source_dir/tests/system/hardening.sh" "$work/root/usr/bin/hirfut" 2>&1) ||
  fail "usr/bin/hirfut is not hardened: $hardened"
# The AppStream release is the upstream release: the version and the date of the first changelog
# entry for it.
first_date=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 |
  awk -v v="$version" '/^Version: / { keep = (substr($2, 1, length(v) + 1) == v "-") }
                       /^Date: / && keep { sub(/^Date: /, ""); d = $0 } END { print d }')
release_date=$(date -u -d "$first_date" +%F)
metainfo=$work/root/usr/share/metainfo/hu.hirfutar.hirfut.metainfo.xml
grep -qF "<release version=\"$version\" date=\"$release_date\">" "$metainfo" ||
  fail "the AppStream release is not $version of $release_date: $(grep '<release ' "$metainfo")"

# Installing, running and removing it: only as root, and never over a copy someone installed.
# The machine has one package database: a second run of the suite beside this one (another
# clone) waits here until this one has removed the package again.
if [ "$(id -u)" = 0 ]; then
  exec 8>/run/lock/hirfut-package-check.lock
  flock -w 900 8 || fail "another run kept the package check's lock for 15 minutes"
fi
if [ "$(id -u)" != 0 ]; then
  skipped+=("not root: apt-get install, man, start and remove not tried")
elif dpkg-query -W -f='${db:Status-Status}' hirfut 2>/dev/null | grep -qv '^not-installed$'; then
  skipped+=("hirfut is already on this machine; it is left alone")
else
  installed=1
  apt_get install -y "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install $(basename "$deb") failed"; }
  [ "$(dpkg-query -W -f='${Version}' hirfut)" = "$deb_version" ] || fail "the installed version differs"

  [ "$(man -w hirfut)" = /usr/share/man/man1/hirfut.1.gz ] ||
    fail "man finds '$(man -w hirfut 2>&1)' for hirfut (is /usr/share/man excluded from dpkg?)"
  page=$(LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=80 man hirfut 2>&1)
  { grep -q '^ *hirfut - ' <<<"$page" && grep -q QT_SCALE_FACTOR <<<"$page"; } ||
    fail "man hirfut shows: $(head -20 <<<"$page")"

  # The installed program on a virtual display with a window manager: its window shows.
  cat >"$work/start.sh" <<'START'
set -u
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
/usr/bin/hirfut >"$1" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 400); do
  window=$(xdotool search --all --pid "$pid" --onlyvisible --name . 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$window" ] && echo "window: $(xdotool getwindowname "$window")"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$XDG_RUNTIME_DIR"
[ -n "$window" ]
START
  started=$(bash "$source_dir/tools/xvfb-run.sh" bash "$work/start.sh" "$work/start.err") ||
    fail "/usr/bin/hirfut showed no window on Xvfb: $(cat "$work/start.err")"
  [ "$started" = "window: Hírfutár" ] || fail "/usr/bin/hirfut showed '$started'"
  echo "/usr/bin/hirfut started: $started"

  # The package's own tests (debian/tests), run by autopkgtest on this machine (its null runner)
  # against the package just installed, as a Debian CI run would run them in its testbed.
  if command -v autopkgtest >/dev/null; then
    status=0
    autopkgtest --no-built-binaries --output-dir "$work/autopkgtest" "$unpacked" -- null \
      >"$work/autopkgtest.log" 2>&1 || status=$?
    summary=$(cat "$work/autopkgtest/summary" 2>/dev/null || true)
    [ "$status" = 0 ] || fail "autopkgtest (status $status):"$'\n'"${summary:-}"$'\n'"$(tail -n 30 "$work/autopkgtest.log")"
    echo "autopkgtest: $(tr '\n' ';' <<<"$summary")"
  else
    skipped+=("autopkgtest is not installed: debian/tests not run")
  fi

  files=$(dpkg-query -L hirfut)
  apt_get remove -y hirfut >"$work/remove.log" 2>&1 ||
    { cat "$work/remove.log" >&2; fail "apt-get remove hirfut failed"; }
  installed=0
  state=$(dpkg-query -W -f='${db:Status-Status}' hirfut 2>/dev/null || true)
  [ -z "$state" ] || [ "$state" = not-installed ] || fail "after apt-get remove, hirfut is $state"
  while IFS= read -r path; do
    { [ -n "$path" ] && [ "$path" != /. ]; } || continue
    if [ -f "$path" ] || [ -L "$path" ]; then
      fail "apt-get remove left $path"
    elif [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
      fail "apt-get remove left the empty folder $path"
    fi
  done <<<"$files"
  echo "installed, started and removed"
fi

if [ ${#skipped[@]} -gt 0 ]; then
  printf 'not checked: %s\n' "${skipped[@]}"
  exit 77
fi
echo "package $(basename "$deb") OK"
