#!/usr/bin/env bash
# scripts/run.sh refuses at once, serving nothing and installing nothing,
# without a display and with a platform that does not show the windows on
# a display of this machine; each refusal says what to do.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
failures=0

# expect_refusal <text the message holds> <environment settings...>
expect_refusal() {
  local expected="$1"; shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 30 "$root/scripts/run.sh" >"$out" 2>&1
  local status=$?
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || ! grep -qF -- "$expected" "$out"; then
    echo "FAIL: run.sh with ${*:-no display} ended with status $status and said:" >&2
    cat "$out" >&2
    failures=$((failures + 1))
  fi
}

expect_refusal 'ssh -X'
expect_refusal 'ssh -X' QT_QPA_PLATFORM=xcb
expect_refusal 'XWayland' WAYLAND_DISPLAY=wayland-0
expect_refusal 'XWayland' QT_QPA_PLATFORM=linuxfb
for platform in vnc 'vnc:size=800x600' 'vnc:port=5901' webgl 'webgl:port=8080' offscreen minimal \
                'xcb;vnc' 'vnc;xcb' 'wayland;offscreen:fontengine=freetype' '*' 'xcb vnc'; do
  expect_refusal "asks for the platform" DISPLAY=:0 QT_QPA_PLATFORM="$platform"
done
[ "$failures" -eq 0 ] || exit 1
echo PASS
