#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in the current
# directory, where it keeps its environment files. It needs a display: the
# program is never served to the network.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'MSG'
No display found. Start the program where it can show its windows:
  - on a desktop of this machine, or
  - from another machine over SSH with X forwarding:  ssh -X user@host, then run scripts/run.sh, or
  - on a private virtual display that only this machine can reach (see "Without a display" in README.md).
MSG
  exit 2
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build/release" --target nupeluka
exec "$root/build/release/src/app/nupeluka"
