#!/usr/bin/env bash
# The handheld program on a Wayland compositor, driven as a person would: weston runs inside
# Xvfb with a phone-sized output, so that it has a seat, and xdotool types and clicks on the
# X display weston draws into. On a fresh data file the program asks for a new password, a
# category is made with the menu bar's first button, and Ctrl+Q closes the program; the data
# file must then hold the category. The program must also start on a compositor without a
# seat (weston's headless backend) and paint its password prompt without falling over.
#
# WaylandStart.sh DEVICE_PROGRAM CLI_PROGRAM SHOTS_FOLDER; exit 77 (skipped) without weston,
# Xvfb or xdotool. The pictures of the screen are left in SHOTS_FOLDER.
set -euo pipefail
device=$1
cli=$2
shots=$3
for tool in weston Xvfb xdotool import; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2> /dev/null || true
  done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private home and runtime folder: no real settings, vault or compositor is touched.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
export XDG_STATE_HOME=$HOME/.local/state XDG_CACHE_HOME=$HOME/.cache
unset DISPLAY WAYLAND_DISPLAY QT_IM_MODULE XDG_CURRENT_DESKTOP PLASMA_PLATFORM
unset QT_QUICK_CONTROLS_MOBILE XDG_SESSION_TYPE
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$shots"
chmod 700 "$XDG_RUNTIME_DIR"
# No on-screen keyboard over the menu bar; the keys come from xdotool.
printf '[input-method]\npath=\n' > "$work/weston.ini"

password='wayland pw'
data_file=$HOME/Documents/CXData3.pnd
app_log=$work/app.log

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    echo "--- $(basename "$log")" >&2
    tail -n 30 "$log" >&2
  done
  exit 1
}

# Waits for a file to exist, up to ten seconds.
wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$1 did not appear"
}

# The number of the first line of the program's log after line $2 that ends with $1, once
# there is one; the program logs each of its windows that becomes active.
wait_for_log() {
  local line
  for _ in $(seq 300); do
    line=$(grep -n -- "$1\$" "$app_log" | cut -d: -f1 | awk -v after="$2" '$1 > after { print; exit }')
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    kill -0 "$app" 2> /dev/null || fail "the program ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no '$1' in the program's log"
}

start_weston() {  # BACKEND SOCKET
  weston --backend="$1" --use-pixman --socket="$2" --width=360 --height=720 \
    --config="$work/weston.ini" > "$work/weston-$2.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$2" ] && return 0
    sleep 0.1
  done
  fail "weston did not open its socket $2"
}

start_program() {  # SOCKET
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$1" \
    QT_LOGGING_RULES='cofrix.device.windows.info=true' "$device" > "$app_log" 2>&1 &
  app=$!
  pids+=("$app")
}

Xvfb -displayfd 3 -screen 0 360x720x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for_file "$work/display"
export DISPLAY=:$(cat "$work/display")
start_weston x11-backend.so cofrix-test
shot() { import -window root "$shots/$1.png"; }

start_program cofrix-test
line=$(wait_for_log 'active ChgPwdDlg' 0)
shot 1-new-password
xdotool type --delay 20 "$password"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
line=$(wait_for_log 'active Cofrix' "$line")

# The menu bar's first button, New Category, at the bottom left: where it is when the
# window fills the phone-sized screen. A click that comes before the window is ready for it
# is given again.
for try in $(seq 10); do
  xdotool mousemove 12 707 click 1
  sleep 0.5
  if grep -n -- 'active CateDlg$' "$app_log" | cut -d: -f1 | awk -v after="$line" '$1 > after' |
    grep -q .; then
    break
  fi
  [ "$try" -lt 10 ] || fail "New Category did not open its dialog"
done
line=$(wait_for_log 'active CateDlg' "$line")
shot 2-new-category
xdotool type --delay 20 'Wayland'
xdotool key Return
line=$(wait_for_log 'active Cofrix' "$line")
shot 3-main
xdotool key ctrl+q

status=0
for _ in $(seq 300); do
  kill -0 "$app" 2> /dev/null || break
  sleep 0.1
done
wait "$app" || status=$?
# The program has always ended with 1 after its window closed.
[ "$status" -eq 1 ] || fail "the program ended with $status, not 1"
[ -f "$data_file" ] || fail "no data file was written"
contents=$(printf '%s\n' "$password" | "$cli" dump --engine device "$data_file") ||
  fail "cofrix-cli could not read the data file"
grep -q '"Wayland"' <<< "$contents" || fail "the data file does not hold the new category"

# No seat: the password prompt is painted, with its line edit, and the program stays up.
rm -rf "$HOME/Documents"
start_weston headless-backend.so cofrix-seatless
start_program cofrix-seatless
for _ in $(seq 30); do
  grep -q 'active ChgPwdDlg$' "$app_log" && break
  kill -0 "$app" 2> /dev/null || fail "the program fell over on a compositor without a seat"
  sleep 0.1
done
sleep 1
kill -0 "$app" 2> /dev/null || fail "the program fell over on a compositor without a seat"
echo "PASS: a new vault with a category, made on Wayland; pictures in $shots"
