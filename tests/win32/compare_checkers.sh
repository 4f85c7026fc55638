#!/usr/bin/env bash
# Runs the Linux and the Windows klippvy-check (under Wine) on every fixture
# and compares what they print, field by field: the rows, the JSON and the
# codec dialog's texts (--info) of a codec whose driver is installed in the
# prefix. Only a path's form and the line ends may differ: the Windows
# program is given the fixtures as Windows paths, and its backslashes and
# carriage returns are taken out before comparing.
# Usage: compare_checkers.sh LINUX_CHECK WINDOWS_CHECK FIXTURE_DIR
set -euo pipefail
linux=$1
windows=$2
cd "$3/.."
fixtures=(fixtures/*)
windows_fixtures=()
for f in "${fixtures[@]}"; do
  windows_fixtures+=("${f//\//\\}")
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

unix_line_ends() { tr -d '\r'; }

# Tab-separated rows as one line per field: "file N field K: text", the
# path (field 1) with / for \.
fields() {
  awk -F'\t' '{ for (k = 1; k <= NF; ++k) {
    v = $k; if (k == 1) gsub(/\\/, "/", v)
    printf "file %d field %d: %s\n", NR, k, v } }'
}

# JSON as one line per leaf: its path and its value, the file's name (in
# FilNamn and the row's first text) with / for \.
leaves() {
  jq -c 'paths(scalars, nulls) as $p | getpath($p) as $v
    | [$p, (if ($p[-1] == "FilNamn" or ($p[-2] == "Rad" and $p[-1] == 0)) and ($v | type) == "string"
            then $v | gsub("\\\\"; "/") else $v end)]'
}

status=0
compare() {
  local name=$1
  if ! diff -u "$out/$name.linux" "$out/$name.windows" > "$out/$name.diff"; then
    echo "klippvy-check and klippvy-check.exe differ in $name:"
    cat "$out/$name.diff"
    status=1
  fi
}

"$linux" "${fixtures[@]}" 2>/dev/null | fields > "$out/rows.linux" || true
wine "$windows" "${windows_fixtures[@]}" 2>/dev/null | unix_line_ends | fields > "$out/rows.windows" || true
compare rows

# Without the container readers, as with them.
"$linux" --no-containers "${fixtures[@]}" 2>/dev/null | fields > "$out/rows_without_containers.linux" || true
wine "$windows" --no-containers "${windows_fixtures[@]}" 2>/dev/null | unix_line_ends | fields \
  > "$out/rows_without_containers.windows" || true
compare rows_without_containers

# A path in the Linux form, / first, is a file to the Windows program too.
absolute="$PWD/fixtures/xvid_mp3.avi"
"$linux" "$absolute" 2>/dev/null | fields > "$out/absolute.linux" || true
wine "$windows" "$absolute" 2>/dev/null | unix_line_ends | fields > "$out/absolute.windows" || true
compare absolute

"$linux" --json "${fixtures[@]}" 2>/dev/null | leaves > "$out/json.linux" || true
wine "$windows" --json "${windows_fixtures[@]}" 2>/dev/null | unix_line_ends | leaves > "$out/json.windows" || true
compare json

# The dialog's texts; the driver's path is the system directory's in the
# form of each system, so only the part after it is compared.
system_dir_form() { sed -E '/^(Fil|Status):/ s#\\#/#g; s#\([^()]*/(system32|syswow64)/#(SYSTEM/#I'; }
"$linux" --info fixtures/xvid_mp3.avi 2>/dev/null | system_dir_form > "$out/info.linux" || true
wine "$windows" --info 'fixtures\xvid_mp3.avi' 2>/dev/null | unix_line_ends | system_dir_form > "$out/info.windows" || true
compare info
# The dialog's film texts of a film read by its container.
"$linux" --info fixtures/h264_aac_25.mp4 2>/dev/null | system_dir_form > "$out/info_mp4.linux" || true
wine "$windows" --info 'fixtures\h264_aac_25.mp4' 2>/dev/null | unix_line_ends | system_dir_form > "$out/info_mp4.windows" || true
compare info_mp4
grep -q "^LjudCodec: AAC$" "$out/info_mp4.linux" || {
  echo "the film's own reader did not give the dialog's texts:"
  cat "$out/info_mp4.linux"
  status=1
}
grep -q "^Version: [0-9]" "$out/info.linux" || {
  echo "the driver's version was not read:"
  cat "$out/info.linux"
  status=1
}

[ -s "$out/rows.linux" ] || { echo "klippvy-check printed no rows"; status=1; }
exit $status
