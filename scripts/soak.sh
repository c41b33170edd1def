#!/usr/bin/env bash
# Runs the real-display and Wine tests again and again under a CPU and disk
# load of its own, and prints how often each test passed and failed: what a
# busy machine does to them. Not part of the test command.
#
#   scripts/soak.sh [ROUNDS [LOAD]]
#
# ROUNDS (10) runs of `ctest -L 'x11|wine'` in build/test, which must be
# built (scripts/test.sh or the README's build); LOAD (twice the
# processors) CPU workers of stress-ng, with one worker writing and reading a
# file besides. Each round's failures are kept in build/test/soak/. The
# status is non-zero when any test failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-10}"
load="${2:-$(($(nproc) * 2))}"
build="$root/build/test"
[ -f "$build/CTestTestfile.cmake" ] || { echo "Build the tests in $build first (see the README)." >&2; exit 2; }
command -v stress-ng >/dev/null || { echo "stress-ng is missing: scripts/install-deps.sh --test installs it." >&2; exit 2; }

results="$build/soak"
rm -rf "$results"
mkdir -p "$results"
scratch="$(mktemp -d /tmp/nupeluka-soak-XXXXXX)"
stress-ng --cpu "$load" --hdd 1 --hdd-bytes 64M --temp-path "$scratch" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null; rm -rf "$scratch"' EXIT
echo "Load: stress-ng, $load CPU workers and one disk worker (process $stress)."

for round in $(seq 1 "$rounds"); do
  start=$SECONDS
  (cd "$build" && ctest -L 'x11|wine' -j "$(nproc)" --output-junit "$results/round-$round.xml" \
     >"$results/round-$round.log" 2>&1) || true
  echo "Round $round of $rounds: $(grep -c '<testcase ' "$results/round-$round.xml") tests," \
       "$(grep -c '<failure' "$results/round-$round.xml") failed, $((SECONDS - start)) s," \
       "load average $(cut -d' ' -f1 /proc/loadavg)"
done

# Each test's passes and failures over every round: a test case's element
# names it (its first word) and says whether it ran ("run"), failed ("fail")
# or was skipped.
echo
printf '%-75s %6s %6s\n' "test" "passed" "failed"
cat "$results"/round-*.xml |
  sed -n 's/.*<testcase name="\([^" ]*\)[^"]*".*status="\([a-z]*\)".*/\1 \2/p' |
  awk '{ runs[$1] += 0 } $2 == "run" { passed[$1]++ } $2 == "fail" { failed[$1]++; bad++ }
       END {
         for (t in runs) printf "%-75s %6d %6d\n", t, passed[t], failed[t] | "sort"
         close("sort")
         exit bad > 0
       }'
