#!/usr/bin/env bash
# Installing Klippvy does not make it the opener of films: on a simulated
# desktop whose system folder holds a film player (named to sort after
# Klippvy, as the desktop's caches list their applications) and declares no
# default, Klippvy installed beside the player (as the package does) or in the
# user's own folder (cmake --install --prefix ~/.local), with the desktop's
# caches updated after it, leaves the player the default for every film
# type; Klippvy stays an application that takes files (offered in the
# desktop's "Open with" choosers) and names the window class its windows have.
#   desktop_opener_test.sh BUILD_DIR
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_CONFIG_DIRS="$root/etc/xdg"
export XDG_DATA_HOME="$root/home/.local/share" XDG_DATA_DIRS="$root/usr/share"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_DATA_HOME/applications" "$root/usr/share/applications" "$root/usr/bin"
types="video/mpeg video/x-mpeg video/mpeg-system video/x-mpeg2 video/x-msvideo video/vnd.avi video/avi video/x-vcd-track video/mp4 video/x-matroska video/webm video/quicktime video/mp2t video/x-ms-wmv video/x-flv video/ogg"
printf '#!/bin/sh\n' > "$root/usr/bin/player"
chmod +x "$root/usr/bin/player"
export PATH="$root/usr/bin:$PATH"
{
  printf '[Desktop Entry]\nType=Application\nName=Player\nExec=player %%U\nMimeType='
  for t in $types; do printf '%s;' "$t"; done
  printf '\n'
} > "$root/usr/share/applications/videoplayer.desktop"

for prefix in "$root/usr" "$HOME/.local"; do
  cmake --install "$build" --prefix "$prefix" >/dev/null
  update-desktop-database "$root/usr/share/applications" "$XDG_DATA_HOME/applications"
  for t in $types; do
    default="$(xdg-mime query default "$t")"
    [ "$default" = "videoplayer.desktop" ] || fail "installed in $prefix, $t opens with '$default'"
  done
  entry="$prefix/share/applications/se.klippvy.Klippvy.desktop"
  grep -qx "Exec=klippvy %F" "$entry" || fail "Exec line"
  grep -qx "StartupWMClass=Klippvy" "$entry" || fail "window class"
  rm -rf "$prefix/share/applications/se.klippvy.Klippvy.desktop"
done
echo "the player stays the default"
