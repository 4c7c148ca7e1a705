#!/usr/bin/env bash
# Times the real programs as a person starts them, on an X display: process start to the unlock
# prompt on screen, Enter (or OK) to the first frame of the main window with the vault's rows,
# and the CPU the process had used by then. The frame is Qt's own flush of the main window
# (logging category qt.widgets.painting), so nothing is inferred from pixels. The times include
# xdotool's own start and the polling of the log, tens of milliseconds: bench_windows'
# *FirstFrame benchmarks give the key-to-frame time exactly; this gives the process start and
# the CPU of the whole program.
#
#   Xvfb :58 -screen 0 1280x1024x24 &  export DISPLAY=:58
#   bench/first-frame.sh build-bench [items] [plain|protected] [runs] [items per category]
#
# Needs a tree built with -DCOFRIX_BENCH=ON (bench_windows writes the vault) and xdotool.
# Everything runs in a private home that is removed at the end.
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR [items] [plain|protected] [runs]}")
items=${2:-10000}
kind=${3:-plain}
runs=${4:-3}
per_category=${5:-50}
[[ -n "${DISPLAY:-}" ]] || { echo "DISPLAY is not set: start Xvfb first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
export XDG_DATA_HOME="$work/home/.data" XDG_CACHE_HOME="$work/home/.cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/Documents" && mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="qt.widgets.painting=true"
export QT_MESSAGE_PATTERN="%{time process} %{message}"

vault="$HOME/Documents/CXData3.pnd"
flags=(--write-vault="$vault" --items="$items" --per-category="$per_category")
[[ "$kind" == protected ]] && flags+=(--protected)
QT_QPA_PLATFORM=offscreen "$build/bench/bench_windows" "${flags[@]}"
ticks=$(getconf CLK_TCK)

now() { date +%s.%N; }

# CPU seconds the process has used: user and system time from /proc.
cpu_of() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# One start: the program, its main window's class, the unlock prompt's class, how the unlock is
# confirmed (a key, or a click at a point of the prompt), then the program's arguments.
time_one() {
    local program=$1 frame=$2 prompt_class=$3 confirm=$4 log="$work/log" window start prompt entered
    rm -f "$log"
    start=$(now)
    "$build/$program" "${@:5}" 2>"$log" &
    pid=$!
    until grep -q "Flushing QRegion.* of $prompt_class(" "$log"; do sleep 0.002; done
    # The prompt is the program's newest window.
    window=$(xdotool search --onlyvisible --pid "$pid" | sort -n | tail -1)
    prompt=$(now)
    sleep 0.3
    xdotool windowfocus --sync "$window" type --delay 0 "bench"
    local before
    before=$(grep -c "Flushing QRegion.* of $frame(" "$log" || true)
    if [[ "$confirm" == key:* ]]; then
        entered=$(now)
        xdotool key "${confirm#key:}"
    else
        # The finger is on the button before it taps.
        # shellcheck disable=SC2086 # "x y" are two arguments
        xdotool mousemove --sync --window "$window" ${confirm#click:}
        entered=$(now)
        xdotool click 1
    fi
    # The main window's first flush after Enter.
    until [[ $(grep -c "Flushing QRegion.* of $frame(" "$log" || true) -gt $before ]]; do
        sleep 0.002
    done
    local drawn cpu
    drawn=$(now)
    cpu=$(cpu_of "$pid")
    kill -TERM "$pid"
    wait "$pid" || true
    awk -v s="$start" -v p="$prompt" -v e="$entered" -v d="$drawn" -v c="$cpu" -v n="$program" \
        'BEGIN { printf "%-28s start->prompt %6.0f ms  enter->frame %6.0f ms  cpu %5.0f ms\n",
                 n, (p - s) * 1000, (d - e) * 1000, c * 1000 }'
}

echo "$items items, $per_category per category, $kind vault, display $DISPLAY"
for _ in $(seq "$runs"); do
    time_one desktop/app/cofrix-desktop cofrix::desktop::MainForm cofrix::desktop::LoginForm \
        key:Return "$vault"
    # The handheld's OK sits at the right of the prompt's header.
    time_one device/app/cofrix-device cofrix::device::MainFrame cofrix::device::UnlockDlg \
        "click:222 12"
done
