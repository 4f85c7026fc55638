#!/usr/bin/env bash
# The installed layout: cmake --install into a scratch prefix lays out the
# programs, the codec list, the desktop entry, icon, metainfo, man pages and
# completion; the entry and the metainfo validate; the installed checker,
# started from the prefix, names an XviD AVI by the installed catalogue.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1" source="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=se.klippvy.Klippvy
for f in bin/klippvy bin/klippvy-check share/klippvy/Codecs.dat share/applications/$id.desktop \
  share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg share/man/man1/klippvy.1.gz \
  share/man/man1/klippvy-check.1.gz share/bash-completion/completions/klippvy-check share/mime/packages/$id.xml \
  share/doc/klippvy/copyright share/doc/klippvy/klippvy-check.schema.json share/doc/klippvy/klippvy-check-json.md; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(file -b "$png" | grep -o "[0-9]* x [0-9]*")" = "$size x $size" ] || fail "icon $size: $(file -b "$png")"
done
[ -x "$prefix/bin/klippvy" ] && [ -x "$prefix/bin/klippvy-check" ] || fail "programs not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
grep -qx "Exec=klippvy %F" "$prefix/share/applications/$id.desktop" || fail "Exec line"
grep -q "^Name\[sv\]=" "$prefix/share/applications/$id.desktop" || fail "Swedish name"
grep -q "^Comment\[sv\]=" "$prefix/share/applications/$id.desktop" || fail "Swedish comment"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"
version="$("$prefix/bin/klippvy-check" --version)"
# The help names the JSON format's description where the installation has it.
"$prefix/bin/klippvy-check" --help | grep -qF "$prefix/share/doc/klippvy/klippvy-check-json.md)" || fail "help's document"
grep -q "<release version=\"${version#klippvy-check }\"" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo version"
xmllint --noout "$prefix/share/mime/packages/$id.xml" 2>/dev/null || /usr/bin/python3 -c \
  'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$prefix/share/mime/packages/$id.xml" || fail "mime"

for page in klippvy klippvy-check; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "\"Klippvy ${version#klippvy-check }\"" || fail "man page version"
done
LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/klippvy-check.1.gz" 2>/dev/null | grep -q -- "--files-from" || fail "man page text"

# The completion offers the options and, after --codecs, files.
completion="$(bash -c '
  source "$1"
  COMP_WORDS=(klippvy-check --js); COMP_CWORD=1; _klippvy_check; echo "${COMPREPLY[*]}"
  cd "$2"; COMP_WORDS=(klippvy-check --codecs Cod); COMP_CWORD=2; _klippvy_check; echo "${COMPREPLY[*]}"
' _ "$prefix/share/bash-completion/completions/klippvy-check" "$prefix/share/klippvy")"
[ "$completion" = $'--json\nCodecs.dat' ] || fail "completion gave: $completion"
# A name with spaces is one word, as a file and after --codecs.
names="$(mktemp -d)"
touch "$names/en film med mellanslag.avi"
completion="$(bash -c '
  source "$1"; cd "$2"
  for words in "klippvy-check en" "klippvy-check --codecs en"; do
    read -ra COMP_WORDS <<< "$words"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _klippvy_check
    echo "${#COMPREPLY[@]}:${COMPREPLY[0]}"
  done
' _ "$prefix/share/bash-completion/completions/klippvy-check" "$names")"
rm -rf "$names"
[ "$completion" = $'1:en film med mellanslag.avi\n1:en film med mellanslag.avi' ] || fail "completion of a name with spaces gave: $completion"

# Started from the prefix, away from the build tree, with an empty Wine prefix.
scratch="$(mktemp -d)"
trap 'rm -rf "$prefix" "$scratch"' EXIT
row="$(cd "$scratch" && WINEPREFIX="$scratch/wine" LC_ALL=C "$prefix/bin/klippvy-check" "$source/tests/fixtures/xvid_mp3.avi")"
[ "$row" = "$source/tests/fixtures/xvid_mp3.avi	11 KB	Xvid MPEG-4	64 X 48		25.000	Ja" ] || fail "installed row: $row"
echo "install: layout, desktop entry, metainfo, man pages, completion and the installed checker are right"
