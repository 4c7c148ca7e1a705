#!/usr/bin/env bash
# Takes the two screenshots the AppStream metadata names, of the real windows on a private X
# server, with the made-up vault of make-demo-vault.sh. Usage: take-screenshots.sh BIN_FOLDER
# (holding cofrix-cli, cofrix-desktop and cofrix-device, e.g. an install's bin/).
set -euo pipefail
bin=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A home of its own, so no real settings or vault are read or changed.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$here/make-demo-vault.sh" "$bin/cofrix-cli" "$work/demo.pnd"
cp "$work/demo.pnd" "$HOME/Documents/CXData3.pnd"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Waits for a window of that name and prints its id.
window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
type_password() {
  xdotool windowfocus --sync "$1"
  xdotool type --delay 20 demo
  xdotool key Return
}
snap() { /usr/bin/import -window "$1" "$2"; }

"$bin/cofrix-desktop" "$work/demo.pnd" &
pids+=($!)
type_password "$(window 'Password|Log|Unlock|Cofrix')"
main=$(window '^Desktop Cofrix')
xdotool windowsize --sync "$main" 1024 700
xdotool windowfocus --sync "$main" key Down Down Right Down
sleep 1
snap "$main" "$here/desktop-main.png"

"$bin/cofrix-device" &
pids+=($!)
# The main screen and its unlock dialog share the caption; the dialog is the newer window.
window '^Cofrix$' >/dev/null
sleep 1
type_password "$(xdotool search --onlyvisible --name '^Cofrix$' | tail -1)"
sleep 1
handheld=$(window '^Cofrix$')
xdotool windowfocus --sync "$handheld" key Down Down Right Down
sleep 1
snap "$handheld" "$here/handheld-main.png"
