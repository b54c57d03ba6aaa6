#!/usr/bin/env bash
# The Debian package of a build: made with cpack into a temporary directory,
# unpacked there with dpkg -x, and started from there; its control data
# lists the computed dependencies.
#   tests/package/deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/tarnwheel-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
shopt -s nullglob
debs=("$work"/out/tarnwheel_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one tarnwheel_*.deb, found: ${debs[*]:-none}"
deb=${debs[0]}

dpkg -x "$deb" "$work/root"
for file in usr/bin/tarnwheel usr/bin/tarnwheel-gps usr/bin/tarnwheel-data \
  usr/share/applications/tarnwheel.desktop \
  usr/share/icons/hicolor/32x32/apps/tarnwheel.png usr/share/man/man1/tarnwheel.1.gz \
  usr/share/man/man1/tarnwheel-gps.1.gz usr/share/man/man1/tarnwheel-data.1.gz \
  usr/share/bash-completion/completions/tarnwheel \
  usr/share/bash-completion/completions/tarnwheel-gps \
  usr/share/bash-completion/completions/tarnwheel-data; do
  [ -e "$work/root/$file" ] || fail "the package holds no $file"
done
desktop-file-validate "$work/root/usr/share/applications/tarnwheel.desktop" ||
  fail "the installed desktop entry is not valid"

# Without a display, as on a console or over ssh.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/tarnwheel" --version) ||
  fail "tarnwheel --version from the unpacked package failed"
[ "$version" = "tarnwheel $(dpkg-deb -f "$deb" Version)" ] ||
  fail "tarnwheel --version printed '$version'"

depends=$(dpkg-deb -I "$deb" | sed -n 's/^ Depends: //p')
echo "Depends: $depends"
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 \
  qt6-qpa-plugins fonts-dejavu-core; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$package" ||
    fail "Depends lacks $package"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/ .*//' | grep -qxF qt6-wayland ||
  fail "Recommends lacks qt6-wayland"
echo "package $(basename "$deb") unpacks and runs"
