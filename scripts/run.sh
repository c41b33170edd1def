#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in the current
# directory, where it keeps its environment files. It needs a display of
# this machine: the program is never served to the network.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The toolkit's platforms that show the windows on a display of this
# machine. The program itself shows them through X whatever is asked (on a
# Wayland desktop through XWayland), so it needs DISPLAY.
desktop_platforms=(xcb wayland wayland-egl eglfs linuxfb vkkhrdisplay)

# QT_QPA_PLATFORM holds one platform or a list tried in turn ("a;b"), each
# with options after a colon.
requested_platforms() { tr ';' '\n' <<<"${QT_QPA_PLATFORM:-}" | sed 's/:.*//' | grep -v '^$' || true; }
one_of() { local name="$1"; shift; printf '%s\n' "$@" | grep -qxF -- "$name"; }

while IFS= read -r platform; do
  if ! one_of "$platform" "${desktop_platforms[@]}"; then
    cat >&2 <<MSG
QT_QPA_PLATFORM=$QT_QPA_PLATFORM asks for the platform "$platform", which does not show the
windows on a display of this machine (it may serve them to the network, or show them nowhere).
Unset QT_QPA_PLATFORM, or set it to one of: ${desktop_platforms[*]}.
MSG
    exit 2
  fi
done < <(requested_platforms)

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
No X display found (DISPLAY is not set). Start the program where it can show its windows:
  - on a desktop of this machine (a Wayland desktop offers X through XWayland), or
  - from another machine over SSH with X forwarding:  ssh -X user@host, then run scripts/run.sh, or
  - on a private virtual display that only this machine can reach (see "Without a display" in README.md).
MSG
  exit 2
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build/release" --target nupeluka
exec "$root/build/release/src/app/nupeluka"
