#!/usr/bin/env bash
# The whole set of outside benchmarks, each a table row: the comparison at
# 100k and 1M entries in the three name layouts, the capture of 100k and 1M
# files. Stops with a non-zero status when a run fails (never because of a
# time).
# Usage: bench/outside_bench.sh BUILD_DIR [OUTSIDE_BENCH OPTIONS, e.g. --cpus 0 --runs 3]
#   (BUILD_DIR configured with -DNUPELUKA_BENCH=ON)
set -euo pipefail
bench="$(cd "$1" && pwd)/bench/outside_bench"
shift
# The capture's folders, gone however the run ends.
work="$(mktemp -d "${NUPELUKA_BENCH_DIR:-/dev/shm}/nupeluka-outside-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export NUPELUKA_BENCH_DIR="$work"

echo "outside_bench on $(nproc) processors, $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo unknown)"
header=()
for entries in 100k 1M; do
  for names in spread bucket rest; do
    "$bench" compare --entries "$entries" --names "$names" "${header[@]}" "$@"
    header=(--no-header)
  done
done
echo
header=()
for files in 100k 1M; do
  "$bench" capture --files "$files" "${header[@]}" "$@"
  header=(--no-header)
done
