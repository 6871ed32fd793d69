#!/usr/bin/env bash
# Builds the Debian package in a scratch folder and checks its name, version, fields, file list
# and run-time dependencies. Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$out/hirfut_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "hirfut" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = "utils" ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long description"

depends=$(field Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 libxcb1 fonts-liberation; do
  grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
done

# Only files under /usr, and exactly these.
contents=$(dpkg-deb -c "$deb")
listing=$(awk '$1 !~ /^d/ {print $NF}' <<<"$contents" | sort)
expected=$(sort <<'LIST'
./usr/bin/hirfut
./usr/share/applications/hirfut.desktop
./usr/share/icons/hicolor/128x128/apps/hirfut.png
./usr/share/icons/hicolor/48x48/apps/hirfut.png
./usr/share/icons/hicolor/scalable/apps/hirfut.svg
./usr/share/metainfo/hu.hirfutar.hirfut.metainfo.xml
LIST
)
[ "$listing" = "$expected" ] || fail "file list differs:"$'\n'"$(diff <(echo "$expected") <(echo "$listing"))"
grep -q -- '^-rwxr-xr-x root/root .* ./usr/bin/hirfut$' <<<"$contents" ||
  fail "usr/bin/hirfut is not an executable owned by root"

# A run path into the build tree or $ORIGIN would be wrong for a program in /usr/bin.
dpkg-deb -x "$deb" "$out/root"
if readelf -d "$out/root/usr/bin/hirfut" | grep -qE 'RPATH|RUNPATH'; then
  fail "usr/bin/hirfut carries a run path: $(readelf -d "$out/root/usr/bin/hirfut" | grep -E 'RPATH|RUNPATH')"
fi
echo "package $(basename "$deb") OK"
