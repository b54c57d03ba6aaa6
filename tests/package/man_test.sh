#!/usr/bin/env bash
# The man pages of a build as man and lexgrog judge them: no warning, a
# NAME line lexgrog reads, the usual sections, and every option that the
# program's --help names, which the bash completion offers too.
#   tests/package/man_test.sh MAN_DIR BIN_DIR COMPLETION_SCRIPT
set -euo pipefail
man_dir=$1 bin_dir=$2 completion=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8 MANWIDTH=100

for program in tarnwheel tarnwheel-gps tarnwheel-data; do
  page=$man_dir/$program.1
  [ -f "$page" ] || { fail "no man page $page"; continue; }
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1: man warns: $warnings"
  name=$(lexgrog "$page") || fail "$program.1: lexgrog finds no NAME line"
  [[ $name == *"\"$program - "* ]] || fail "$program.1: lexgrog reads '$name'"
  text=$(man -E UTF-8 -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES \
    "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$program.1 has no section $section"
  done
  for option in $("$bin_dir/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "$program.1 does not name $option of --help"
    grep -qF -- "$option" "$completion" || fail "the completion does not offer $option of $program"
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "man pages: no warnings, every section and option there"
