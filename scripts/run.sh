#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in the current
# directory, where it keeps its environment files.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build/release" --target nupeluka
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: the window is served over VNC on port 5900 (connect a VNC viewer to this machine)."
  export QT_QPA_PLATFORM="vnc:size=800x600"
fi
exec "$root/build/release/src/app/nupeluka"
