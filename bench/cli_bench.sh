#!/usr/bin/env bash
# nupeluka-cli against the nearest command-line tools, whole commands timed
# from outside, alternately in one loop, all pinned to one processor:
#   compare at 1M entries (30 % differ; names spread over the buckets, in one
#   bucket, or after them) against `diff` of the same two files;
#   capture of a folder of 1M files against `find -maxdepth 1 -printf`.
# Usage: bench/cli_bench.sh BUILD_DIR [RUNS]   (BUILD_DIR configured with -DNUPELUKA_BENCH=ON)
set -euo pipefail
build="$(cd "$1" && pwd)"
runs="${2:-5}"
cli="$build/src/cli/nupeluka-cli"
work="$(mktemp -d "${NUPELUKA_BENCH_DIR:-/tmp}/nupeluka-cli-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$(awk '{print $39}' /proc/self/stat)")

# The median of the wall seconds of `runs` runs of each command, taken in
# turn: prints one median per command.
medians() {
  local -a commands=("$@") times=()
  for ((r = 0; r < runs; r++)); do
    for ((c = 0; c < ${#commands[@]}; c++)); do
      local start end
      start=$(date +%s%N)
      "${pin[@]}" bash -c "${commands[c]}" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      times[c]+="$(((end - start) / 1000)) "
    done
  done
  for ((c = 0; c < ${#commands[@]}; c++)); do
    tr ' ' '\n' <<<"${times[c]}" | grep . | sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)] / 1e6}'
  done
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, medians"
for layout in spread bucket rest; do
  "$build/bench/compare_bench" --entries 1M --names "$layout" --write-to "$work"
  read -r ours diff_s < <(medians "'$cli' compare '$work/earlier.WSE' '$work/now.WSE'" \
                                  "diff '$work/now.WSE' '$work/earlier.WSE'" | paste -sd' ')
  printf 'compare 1M %-6s  nupeluka-cli %6.3f s  diff %6.3f s  ratio %.2f\n' "$layout" "$ours" "$diff_s" \
    "$(echo "$ours / $diff_s" | bc -l)"
done

windows="$work/prefix/drive_c/windows"
mkdir -p "$windows/system32"
(cd "$windows" && seq -f 'file%07g.dll' 1 1000000 | xargs touch)
read -r ours find_s < <(medians "cd '$work' && '$cli' --prefix '$work/prefix' capture now" \
                                "find '$windows' -maxdepth 1 -printf '%f %s %TY\n'" | paste -sd' ')
printf 'capture 1M files    nupeluka-cli %6.3f s  find %6.3f s  ratio %.2f\n' "$ours" "$find_s" \
  "$(echo "$ours / $find_s" | bc -l)"
