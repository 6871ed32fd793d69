#!/usr/bin/env bash
# Runs test programs under one locale, as LANG and LC_ALL give it to a user's session: Qt's
# default locale (the size box's decimal separator) and the C library's (printf, strtod) both
# follow it.
#   run.sh LOCALE DIR PROGRAM...
# When the C library does not know LOCALE, it is made from Debian's locale sources (package
# locales) into DIR and found through LOCPATH, so neither root nor the system's locale archive is
# needed. Exit status 77 (skipped): the locale can be neither found nor made here.
set -uo pipefail
locale=$1 dir=$2
shift 2

# The C library knows the locale when its character set comes out as asked (an unknown one falls
# back to C, whose set is ASCII).
knows() { [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" = "${locale##*.}" ]; }

case "$locale" in
  C | POSIX) ;;
  *)
    if ! knows; then
      export LOCPATH=$dir
      if ! knows; then
        mkdir -p "$dir"
        # localedef warns about some sources and exits 1 after writing the locale all the same:
        # what counts is whether the locale then loads.
        made=$(localedef -i "${locale%%.*}" -f "${locale##*.}" "$dir/$locale" 2>&1)
        knows || {
          echo "locale $locale is not known and cannot be made here (package locales):" \
            "${made:-no localedef}"
          exit 77
        }
      fi
    fi
    ;;
esac

export LANG=$locale LC_ALL=$locale
unset LANGUAGE LC_NUMERIC LC_CTYPE LC_MESSAGES
failed=()
for program in "$@"; do
  "$program" -silent || failed+=("${program##*/}")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "under $locale: ${failed[*]} failed"
  exit 1
fi
echo "under $locale: $# programs passed"
