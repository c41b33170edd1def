#!/usr/bin/env bash
# scripts/run.sh without any display: it says what to do and ends with a
# non-zero status at once, serving nothing.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$root/scripts/run.sh" >"$out" 2>&1
status=$?
cat "$out"
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
  echo "FAIL: run.sh without a display ended with status $status" >&2
  exit 1
fi
grep -q 'ssh -X' "$out" || { echo "FAIL: no word on how to start it with a display" >&2; exit 1; }
echo "PASS"
