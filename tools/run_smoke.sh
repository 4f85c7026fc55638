#!/usr/bin/env bash
# Runs the README's run command (tools/run.sh) on a virtual display, waits
# until the main window is shown, closes it with its close box and requires
# the program to end by itself with status 0. Settings go to a scratch folder.
#   tools/run_smoke.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --test
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" WINEPREFIX="$scratch/wine"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  ./tools/run.sh >"$0/run.log" 2>&1 &
  program=$!
  if ! tools/x11_window.py close "Klippvy 0.2" 600 >/dev/null; then
    kill "$program" 2>/dev/null || true
    cat "$0/run.log"
    exit 1
  fi
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "the window was closed but the program did not end"
    kill "$program"
    exit 1
  fi
  wait "$program"
' "$scratch"
[ -n "$(ls -A "$scratch/config/klippvy" 2>/dev/null)" ] || { echo "the settings were not stored on close"; exit 1; }
echo "run smoke: the window started, closed with its close box and stored its settings"
