#!/usr/bin/env bash
# Every file the package build reads from the system comes from a package that
# `apt-get build-dep ./` installs on a machine that has nothing but Debian's essential packages.
# What is installed here does not count: apt computes the build dependencies as for an empty
# machine (a simulation over an empty package status), and each file read is traced to the
# package that owns it (dpkg -S). The files read are those of a fresh configure as debian/rules
# runs it (every CMake file it executes and every pkg-config module it asks for, from CMake's
# trace) and those of the suite's build in BUILD_DIR (every header the compiler read, the compiler
# and every library it linked), the benchmarks left out. What the configure step merely finds
# (valgrind for CTest, GLU and EGL for FindOpenGL) is no build dependency until the build uses it.
# Usage: check_builddeps.sh SOURCE_DIR BUILD_DIR
# Exit status 77 (skipped): apt has no package lists here (apt-get update was never run).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# What apt-get build-dep would install on an empty machine, and the essential packages that
# every Debian machine has.
if ! apt-cache show cmake >/dev/null 2>&1; then
  echo "skipped: apt has no package lists (run apt-get update)"
  exit 77
fi
: >"$work/status"
apt-get -s -o Dir::State::status="$work/status" -o Dir::Cache::pkgcache= \
  -o Dir::Cache::srcpkgcache= build-dep "$source_dir" >"$work/simulation" 2>&1 ||
  fail "apt-get build-dep cannot satisfy debian/control:"$'\n'"$(cat "$work/simulation")"
awk '$1 == "Inst" {print $2}' "$work/simulation" >"$work/available"
apt-cache dumpavail | awk '/^Package: / {p = $2} /^Essential: yes/ {print p}' >>"$work/available"
sort -u -o "$work/available" "$work/available"
[ "$(wc -l <"$work/available")" -gt 100 ] || fail "the simulation installs almost nothing: $(cat "$work/simulation")"

# The configure step, as debian/rules runs it (tests on, the package's own build flags).
cmake -S "$source_dir" -B "$work/configure" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON \
  -DHIRFUT_HARDENING=OFF --trace-expand --trace-format=json-v1 \
  --trace-redirect="$work/trace.json" >"$work/configure.log" 2>&1 ||
  fail "configure failed: $(tail -n 30 "$work/configure.log")"
# The CMake files it executed, and the pkg-config modules it asked for (found ones only: a
# module asked for quietly and not found is read from nowhere).
perl -MJSON::PP -ne '
  my $e = eval { decode_json($_) } or next;
  print "file $e->{file}\n" if defined $e->{file};
  if (($e->{cmd} // "") =~ /^pkg_(check_modules|search_module)$/i) {
    my @args = @{ $e->{args} };
    shift @args;
    print "module $_\n" for grep { !/^(REQUIRED|QUIET|NO_CMAKE_PATH|NO_CMAKE_ENVIRONMENT_PATH|IMPORTED_TARGET|GLOBAL)$/ } @args;
  }' "$work/trace.json" >"$work/asked"
{
  awk '$1 == "file" {print $2}' "$work/asked"
  awk '$1 == "module" {print $2}' "$work/asked" | sed 's/[<>=].*//' | sort -u | while read -r m; do
    pkg-config --path "$m" 2>/dev/null || true
  done
  # What the compiler and the linker read in the suite's build.
  find "$build" -path "$build/bench" -prune -o \( -name '*.o.d' -o -name link.txt \) -print0 |
    xargs -0 -r cat | tr '\\ ' '\n' | sed -n 's/:$//; /^\/./p'
} | sort -u >"$work/read"
grep -c . "$work/read" >/dev/null || fail "found no file that the build reads"

# Each file outside this source and its build folders, to the package that owns it (dpkg-query
# -S: "owner, owner: path", in C: its lines on diversions are translated in other locales). A file
# that no package owns (an alternative's link, say) is looked for under its real path.
while IFS= read -r path; do
  case "$path" in "$source_dir"/* | "$build"/* | "$work"/*) continue ;; esac
  if [ -e "$path" ]; then echo "$path"; fi
done <"$work/read" >"$work/paths"
owned() { tr '\n' '\0' | LC_ALL=C xargs -0 -r dpkg-query -S 2>/dev/null | grep -v '^diversion by ' || true; }
owned <"$work/paths" >"$work/owners"
sed 's/^[^:]*: //' "$work/owners" | sort -u >"$work/found"
sort -u "$work/paths" | comm -23 - "$work/found" | while IFS= read -r path; do
  real=$(readlink -f "$path")
  if [ "$real" != "$path" ]; then echo "$real"; fi
done | owned >>"$work/owners"
owners=$(wc -l <"$work/owners")
awk 'NR == FNR {have[$1]; next}
  { i = index($0, ": "); n = split(substr($0, 1, i - 1), pkgs, ", *")
    for (k = 1; k <= n; k++) { sub(/:.*/, "", pkgs[k]); if (pkgs[k] in have) next }
    print substr($0, 1, i - 1) "\t" substr($0, i + 2) }' "$work/available" "$work/owners" >"$work/missing"
[ "$owners" -gt 100 ] || fail "only $owners files read were traced to a package"
if [ -s "$work/missing" ]; then
  echo "The build reads files of packages that apt-get build-dep does not install (add to Build-Depends):" >&2
  awk -F '\t' '{n[$1]++; if (!($1 in e)) e[$1] = $2}
    END {for (p in n) printf "  %s (%d files, such as %s)\n", p, n[p], e[p]}' "$work/missing" | sort >&2
  fail "missing build dependencies"
fi
echo "build dependencies OK: $owners files read, each from a package that apt-get build-dep installs ($(wc -l <"$work/available") packages with the essential ones)"
