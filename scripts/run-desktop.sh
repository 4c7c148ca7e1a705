#!/usr/bin/env bash
# Sets up, builds and starts Desktop Cofrix on its default data file.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
if [ -x build/desktop/app/cofrix-desktop ]; then
  exec build/desktop/app/cofrix-desktop
fi
# Until the window program is built, show what the default data file holds.
exec build/cli/cofrix-cli info CXData3.pnd
