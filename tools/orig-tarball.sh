#!/usr/bin/env bash
# Makes the upstream tarball a source package is built from, hirfut_VERSION.orig.tar.xz, out of
# a commit of this git tree (HEAD unless named), VERSION being debian/changelog's upstream
# version. It holds what git holds at that commit, under hirfut-VERSION/, without debian/ (the
# packaging comes in the .debian.tar.xz beside it); git archive dates every file to the commit,
# so the same commit gives the same tarball. Written beside the tree, where dpkg-buildpackage
# looks for it, unless --out names another folder; an existing tarball for the version is kept
# when it holds the same files and refused when it differs.
#   tools/orig-tarball.sh [--out FOLDER] [COMMIT]
# Then, for a sponsor: dpkg-buildpackage -S -us -uc (the .dsc) and dpkg-source -x on the .dsc.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(dirname "$here")
commit=HEAD
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    -*) echo "usage: $0 [--out FOLDER] [COMMIT]" >&2; exit 2 ;;
    *) commit=$1; shift ;;
  esac
done
fail() {
  echo "orig-tarball.sh: $*" >&2
  exit 1
}
git -C "$here" rev-parse --git-dir >/dev/null 2>&1 || fail "$here is not a git tree"
rev=$(git -C "$here" rev-parse --verify --quiet "$commit^{commit}") || fail "no commit '$commit'"
# The version of the commit's own changelog, not of the files on disk.
version=$(git -C "$here" show "$rev:debian/changelog" | dpkg-parsechangelog -l- -S Version)
upstream=${version#*:}
upstream=${upstream%-*}
[[ "$upstream" =~ ^[0-9][A-Za-z0-9.+~]*$ ]] || fail "'$upstream' is not an upstream version"
if [ "$commit" = HEAD ] && [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
  echo "orig-tarball.sh: note: the tarball is of HEAD; changes not committed are not in it" >&2
fi
mkdir -p "$out"
tarball=$(cd "$out" && pwd)/hirfut_$upstream.orig.tar.xz
tmp=$(mktemp "$tarball.XXXXXX")
trap 'rm -f "$tmp"' EXIT
git -C "$here" archive --format=tar --prefix="hirfut-$upstream/" "$rev" -- . ':(exclude)debian' |
  xz -6 -T1 -c >"$tmp"
if [ -e "$tarball" ]; then
  if cmp -s "$tmp" "$tarball"; then
    echo "$tarball (already there, the same)"
    exit 0
  fi
  fail "$tarball exists and differs from commit $(git -C "$here" rev-parse --short "$rev"); move it away first"
fi
chmod 644 "$tmp"
mv "$tmp" "$tarball"
trap - EXIT
echo "$tarball"
