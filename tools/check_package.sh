#!/usr/bin/env bash
# Builds the Debian package from build/ (cpack -G DEB), checks it with
# lintian (no errors), that apt can resolve its dependencies on this
# machine, and that its klippvy-check, unpacked into a scratch root, names
# an XviD AVI by the packaged catalogue.
#   tools/check_package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
rm -f build/klippvy_*.deb
(cd build && cpack -G DEB >/dev/null)
debs=(build/klippvy_*_"$(dpkg --print-architecture)".deb)
deb="${debs[0]}"
[ -f "$deb" ] || { echo "no package was made"; exit 1; }
version="$(sed -n 's/^project(Klippvy VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ "$(basename "$deb")" = "klippvy_${version}_$(dpkg --print-architecture).deb" ] || { echo "package named $deb"; exit 1; }

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libstdc++6 libqt6widgets6; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
lintian --fail-on error "$deb"
apt-get install -s "./$deb" >/dev/null || { apt-get install -s "./$deb"; exit 1; }

repo="$PWD"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
row="$(cd "$root" && WINEPREFIX="$root/wine" LC_ALL=C "$root/usr/bin/klippvy-check" "$repo/tests/fixtures/xvid_mp3.avi")"
expected="$repo/tests/fixtures/xvid_mp3.avi	11 KB	Xvid MPEG-4	64 X 48		25.000	Ja"
[ "$row" = "$expected" ] || { echo "the packaged checker gave: $row"; exit 1; }
echo "package: $(basename "$deb") made, lintian clean, dependencies resolvable ($depends), its checker names the film"
