#!/usr/bin/env bash
# Draws the menu icons' PNG sizes from the two program pictures into resources/hicolor/.
# Run after changing either picture, and commit the result (needs rsvg-convert, librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A pictures=(
  [org.cofrix.Desktop]=resources/desktop/cofrix.svg
  [org.cofrix.Handheld]=resources/device/icons/128.svg
)
for size in 16 22 24 32 48 64 128 256; do
  folder="resources/hicolor/${size}x${size}/apps"
  mkdir -p "$folder"
  for id in "${!pictures[@]}"; do
    rsvg-convert -w "$size" -h "$size" "${pictures[$id]}" -o "$folder/$id.png"
  done
done
