#!/usr/bin/env bash
# Builds the Windows zip and installer in build-win32/ (cpack) and checks
# them: the zip's layout, its texts in Windows line ends and its programs
# stripped; then, in a Wine prefix made for the run, a silent install (/S)
# for all users and one for the current user alone, each checked for its
# files, Start-menu shortcut, Apps entry and "Open with" entries (another
# program's default for a film type left as it was), the installed checker
# run on a film, and the silent uninstall, after which nothing of Klippvy is
# left but the user's settings.
#   tools/check_win32_package.sh LINUX_CHECK
set -euo pipefail
linux_check=$(realpath "$1")
cd "$(dirname "$0")/.."
repo=$(pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win32/CMakeCache.txt)
zip="build-win32/Klippvy-$version-win32.zip"
installer="build-win32/Klippvy-$version-win32.exe"
fail() { echo "check_win32_package: $*" >&2; exit 1; }

rm -f "$zip" "$installer"
(cd build-win32 && cpack -G "ZIP;NSIS" >/dev/null)
[ -f "$zip" ] || fail "no $zip"
[ -f "$installer" ] || fail "no $installer"

# What the package holds, below its folder.
contents=(Codecs.dat LICENSE.txt README.txt klippvy-check-json.md klippvy-check.exe klippvy-check.schema.json
  klippvy.exe licenses/GCC-runtime-library.txt licenses/GPL-3.txt licenses/MinGW-w64-runtime.txt
  licenses/nlohmann-json.txt)
expected=$( (echo "Klippvy-$version/"; echo "Klippvy-$version/licenses/"
  for f in "${contents[@]}"; do echo "Klippvy-$version/$f"; done) | sort)
listing=$(cmake -E tar tf "$zip" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"$'\n'"expected:"$'\n'"$expected"

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/klippvy-zip.XXXXXX")
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/klippvy-wine-package.XXXXXX")"
export WINEPREFIX WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" "$unpacked"
}
trap cleanup EXIT
(cd "$unpacked" && cmake -E tar xf "$repo/$zip")
folder="$unpacked/Klippvy-$version"
for text in README.txt LICENSE.txt licenses/*.txt klippvy-check-json.md; do
  (cd "$folder" && [ -f "$text" ]) || continue
  # Every line ends in CR LF: no LF without its CR before it.
  if (cd "$folder" && grep -q $'[^\r]$' "$text"); then
    fail "$text has lines that do not end in CR LF"
  fi
done
for program in klippvy.exe klippvy-check.exe; do
  if i686-w64-mingw32-objdump -h "$folder/$program" | grep -q '\.debug_'; then
    fail "$program keeps its debugging sections"
  fi
done

wineboot -i
# Another program that is the default for .mpg and offered for it: Klippvy
# must leave both as they are.
wine reg add 'HKLM\Software\Classes\.mpg' /ve /d Other.Film /f >/dev/null
wine reg add 'HKLM\Software\Classes\.mpg\OpenWithProgids' /v Other.Film /t REG_NONE /f >/dev/null
wineserver -w

# The registry as text (regedit's export, UTF-16) for grep and diff.
registry() {
  local out="$WINEPREFIX/drive_c/registry-$1.reg" key=$2
  key=${key/#HKLM/HKEY_LOCAL_MACHINE}
  key=${key/#HKCU/HKEY_CURRENT_USER}
  # A key that is not there exports nothing; the exported key's own header
  # is left out, since a parent key that the system keeps may be made.
  rm -f "$out"
  wine regedit /E "C:\\registry-$1.reg" "$key" >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$out" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$out" | tr -d '\r' | sed 1d | grep -vxF -e "[$key]" -e '' || true
}
value() {  # KEY NAME: the value's data as reg query shows it, empty when absent
  wine reg query "$1" ${2:+/v "$2"} 2>/dev/null | tr -d '\r' |
    awk -v n="${2:-(Default)}" '$1 == n { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]*/, ""); print; exit }'
}
expect_value() {  # KEY NAME DATA
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 ${2:-(Default)} is \"$got\", not \"$3\""
}

film_types=(.avi .mpg .mpeg .m1v .m2v .mpv)
fixture="$repo/tests/fixtures/xvid_mp3.avi"

# One silent install, its checks and its uninstall. MODE is AllUsers or
# CurrentUser; ROOT the registry root the entries go to; DIR the folder
# (a Windows path) the programs must be in; MENU the Start menu's folder.
install_and_remove() {
  local mode=$1 root=$2 dir=$3 menu=$4
  local classes_before software_before
  classes_before=$(registry classes-before "$root\\Software\\Classes")
  software_before=$(registry software-before "$root\\Software")

  wine "$(winepath -w "$repo/$installer")" /S "/$mode"
  wineserver -w
  local unix_dir
  unix_dir=$(winepath -u "$dir")
  local installed
  installed=$(cd "$unix_dir" && find . -type f | sed 's|^\./||' | sort)
  [ "$installed" = "$( (printf '%s\n' "${contents[@]}"; echo Uninstall.exe) | sort)" ] ||
    fail "$mode: $dir holds:"$'\n'"$installed"
  for program in klippvy.exe klippvy-check.exe; do
    if i686-w64-mingw32-objdump -h "$unix_dir/$program" | grep -q '\.debug_'; then
      fail "$mode: the installed $program keeps its debugging sections"
    fi
  done
  [ -f "$(winepath -u "$menu")/Klippvy.lnk" ] || fail "$mode: no Start-menu shortcut in $menu"
  grep -qa 'klippvy.exe' "$(winepath -u "$menu")/Klippvy.lnk" || fail "$mode: the shortcut does not start klippvy.exe"

  local uninstall="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Klippvy"
  expect_value "$uninstall" DisplayName Klippvy
  expect_value "$uninstall" DisplayVersion "$version"
  expect_value "$uninstall" UninstallString "\"$dir\\Uninstall.exe\""
  expect_value "$uninstall" QuietUninstallString "\"$dir\\Uninstall.exe\" /S"
  expect_value "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\klippvy.exe" "" "$dir\\klippvy.exe"
  local command="\"$dir\\klippvy.exe\" \"%1\""
  expect_value "$root\\Software\\Classes\\Applications\\klippvy.exe\\shell\\open\\command" "" "$command"
  expect_value "$root\\Software\\Classes\\Klippvy.Film\\shell\\open\\command" "" "$command"
  for type in "${film_types[@]}"; do
    wine reg query "$root\\Software\\Classes\\Applications\\klippvy.exe\\SupportedTypes" /v "$type" >/dev/null 2>&1 ||
      fail "$mode: $type is not among Klippvy's supported types"
    wine reg query "$root\\Software\\Classes\\$type\\OpenWithProgids" /v Klippvy.Film >/dev/null 2>&1 ||
      fail "$mode: Klippvy is not offered to open $type"
    [ -z "$(value "$root\\Software\\Classes\\$type" "")" ] || [ "$type" = .mpg ] ||
      fail "$mode: Klippvy made itself the default program of $type"
  done
  expect_value 'HKLM\Software\Classes\.mpg' "" Other.Film

  # The installed checker on a film, as the Linux one sees it.
  local want got
  want=$(cd "$(dirname "$fixture")" && "$linux_check" "$(basename "$fixture")")
  got=$(cd "$(dirname "$fixture")" && wine "$dir\\klippvy-check.exe" "$(basename "$fixture")" | tr -d '\r')
  [ "$got" = "$want" ] || fail "$mode: the installed checker gives"$'\n'"$got"$'\n'"not"$'\n'"$want"

  # Its help, the same for /?, speaks of Windows and names documents that
  # are beside it.
  local help
  help=$(wine "$dir\\klippvy-check.exe" --help | tr -d '\r')
  [ "$(wine "$dir\\klippvy-check.exe" '/?' | tr -d '\r')" = "$help" ] || fail "$mode: /? is not --help"
  local unix_only
  for unix_only in LC_ALL TERM= -print0 ../share docs/; do
    if grep -F -- "$unix_only" <<<"$help" >&2; then
      fail "$mode: the Windows help speaks of $unix_only"
    fi
  done
  local named
  for named in $(grep -oE '[A-Za-z0-9_.-]+\.(md|txt|json|dat)' <<<"$help" | sort -u); do
    [ -f "$unix_dir/$named" ] || fail "$mode: the help names $named, which the package does not hold"
  done

  # The user's settings, as the window stores them; they stay.
  wine reg add 'HKCU\Software\Kanalgrus\Klippvu' /v CheckMPEG /t REG_DWORD /d 1 /f >/dev/null

  wine "$dir\\Uninstall.exe" /S
  wineserver -w
  # The uninstaller ran from a copy in a folder of the user's temporary
  # folder, marked to be removed at the next start: start the prefix again.
  # The copy goes; its folder is marked before it and so stays, empty.
  wineboot -r
  wineserver -w
  find "$WINEPREFIX/drive_c/users" -path '*/Temp/~nsu*.tmp' -type d -empty -delete
  [ ! -e "$unix_dir" ] || fail "$mode: $dir is left: $(cd "$unix_dir" && find .)"
  [ ! -e "$(winepath -u "$menu")/Klippvy.lnk" ] || fail "$mode: the shortcut is left"
  local leftover
  leftover=$(find "$WINEPREFIX/drive_c" -iname '*klippvy*' -o -path '*/Temp/~nsu*')
  [ -z "$leftover" ] || fail "$mode: left: $leftover"
  expect_value 'HKCU\Software\Kanalgrus\Klippvu' CheckMPEG 0x1
  wine reg delete 'HKCU\Software\Kanalgrus' /f >/dev/null
  local classes_after software_after
  classes_after=$(registry classes-after "$root\\Software\\Classes")
  software_after=$(registry software-after "$root\\Software")
  diff <(echo "$classes_before") <(echo "$classes_after") >&2 ||
    fail "$mode: the uninstall left $root\\Software\\Classes changed"
  if grep -i 'klippvy' <<<"$software_after" >&2; then
    fail "$mode: the uninstall left Klippvy in $root\\Software"
  fi
  [ "$(grep -ci klippvy <<<"$software_before" || true)" -eq 0 ] || fail "$mode: Klippvy was there before the install"
}

install_and_remove AllUsers HKLM 'C:\Program Files\Klippvy' 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
programs=$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')'\Programs'
menu=$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs'
install_and_remove CurrentUser HKCU "$programs\\Klippvy" "$menu"
echo "check_win32_package: the zip and the installer are as they should be"
