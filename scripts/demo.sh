#!/usr/bin/env bash
# Builds the launcher and starts it on a fresh demo game folder, on the current X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ]; then
    echo "demo.sh shows the launcher on your desktop: run it where DISPLAY is set" >&2
    exit 1
fi
"$root/scripts/install-deps.sh"
# Without its stamp the build makes the demo folder anew, undoing what an earlier demo changed.
rm -f "$root/build/demo/.made"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target quorvane-launcher demo
cd "$root/build/demo/game"
exec "$root/build/quorvane-launcher"
