#!/usr/bin/env bash
# The bash completion of the three programs, as bash gives it: one case a
# line, the words typed (the last one being completed) and the words
# offered, in a scratch directory with a program directory in it.
#   tests/package/completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
export LC_ALL=C
script=$(realpath "$1")
work=$(mktemp -d /tmp/tarnwheel-completion-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/flight" "$work/frames"
touch "$work/flight/B1.txt" "$work/flight/B2.txt" "$work/flight/waypoints.txt" "$work/alps.cup"
cd "$work" || exit 1

# Words offered for the command line, the last word being the one completed.
offered() {
  bash -c '
    source "$0"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    complete -p "$1" >/dev/null || exit 1
    function=$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")
    "$function"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' "$script" "$@"
}

failures=0
check() { # expected words, then the command line
  local expected=$1
  shift
  local got
  got=$(offered "$@")
  got=${got% }
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$*' offers '$got', not '$expected'" >&2
    failures=$((failures + 1))
  fi
}

check "--dir --help --version --zoom" tarnwheel --
check "flight frames" tarnwheel --dir ""
check "1 10 11 12 13 14 15 16" tarnwheel --zoom 1
check "fly" tarnwheel-gps f
check "bridge" tarnwheel-gps b
check "render replay" tarnwheel-gps re
check "B1.txt B2.txt" tarnwheel-gps fly --dir flight --route ""
check "B2.txt" tarnwheel-gps fly --dir flight --route B2
check "--raw-data --receiver-log --route" tarnwheel-gps render x.log --r
check "--input --input-baud" tarnwheel-gps bridge --inp
check "map" tarnwheel-data m
check "import-cup import-openair init" tarnwheel-data i
check "B1.txt B2.txt" tarnwheel-data map flight --png map.png --route ""
check "--glider-id --glider-type --gpx" tarnwheel-data export flight --g
check "alps.cup" tarnwheel-data import-cup al
check "flight frames" tarnwheel-data check ""
check "" tarnwheel-data export flight --pilot ""
[ "$failures" -eq 0 ] || exit 1
echo "bash completion: every case offered as expected"
