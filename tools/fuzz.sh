#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs all of them at once,
# each for N seconds (default 60) on a copy of its seed corpus in fuzz/corpus/.
# Fails when any target finds a crash, a hang, a leak or a sanitizer report;
# the input that shows it is kept in build-fuzz/findings/ and printed.
#   tools/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

targets=(avi_reader_fuzz mpeg_scanner_fuzz file_check_fuzz codecs_dat_fuzz wine_registry_fuzz version_info_fuzz
  mp4_reader_fuzz matroska_reader_fuzz ts_reader_fuzz asf_reader_fuzz flv_reader_fuzz ogg_reader_fuzz
  program_stream_audio_fuzz)
max_len() {
  case "$1" in
    mpeg_scanner_fuzz | ts_reader_fuzz) echo 65536 ;;
    file_check_fuzz | mp4_reader_fuzz | matroska_reader_fuzz | ogg_reader_fuzz | program_stream_audio_fuzz) echo 32768 ;;
    *) echo 8192 ;;
  esac
}

tools/setup.sh --test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLIPPVY_FUZZ=ON \
  -DKLIPPVY_GUI=OFF -DKLIPPVY_TESTS=OFF -DKLIPPVY_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

# In memory where possible: the targets write their input to a file per run.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="$(mktemp -d "$shm/klippvy-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"
findings="build-fuzz/findings"
rm -rf "$findings"
mkdir -p "$findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  TMPDIR="$work/tmp" build-fuzz/fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len="$(max_len "$t")" \
    -dict=fuzz/"$t".dict -artifact_prefix="$work/$t/artifacts/" -print_final_stats=1 \
    "$work/$t/corpus" >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$work/$t/log" | grep -Eo '[0-9]+$' || true)"
  cov="$(grep -E '^#[0-9]+.*cov:' "$work/$t/log" | tail -n1 | grep -Eo 'cov: [0-9]+ ft: [0-9]+' || true)"
  if [ "$status" -eq 0 ] && [ -z "$(ls -A "$work/$t/artifacts")" ]; then
    echo "fuzz $t: ok, ${runs:-?} runs, ${cov:-no coverage line}"
    continue
  fi
  failed=1
  echo "fuzz $t: FAILED (exit $status)"
  echo "---- $t: end of its log"
  grep -vE '^#[0-9]+ +(NEW|REDUCE|pulse)' "$work/$t/log" | tail -n 60
  for a in "$work/$t/artifacts"/*; do
    [ -e "$a" ] || continue
    cp "$a" "$findings/$t-$(basename "$a")"
    echo "---- reproducer: build-fuzz/fuzz/$t $findings/$t-$(basename "$a")"
    echo "---- its bytes ($(stat -c %s "$a") bytes), base64:"
    head -c 65536 "$a" | base64 -w 100
  done
done

if [ "$failed" -ne 0 ]; then
  echo "fuzzing found faults (inputs in $findings)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no faults"
