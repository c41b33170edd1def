#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build, which also builds and checks the Debian package, and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds everything
# with Clang and runs the reader's fuzz target. It writes only under build/
# and the temp directory.
#
# Every stage runs even when an earlier one failed (a stage whose build
# failed runs no tests); the end lists every failure, and the status is
# non-zero when there was one.
#
# NUPELUKA_TEST_TIME_FACTOR (1 when unset) lengthens every deadline of the
# real-display and Wine tests on a slow or busy machine; under the
# sanitizers they get three times as long.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --test || { echo "Could not install what the tests need." >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
time_factor="${NUPELUKA_TEST_TIME_FACTOR:-1}"

failures=()
failed() { failures+=("$1"); echo "FAILED: $1" >&2; }

# The end of each failed test's output, repeated at the end of the run where
# a log cut to its last lines still shows it.
failed_output="$(mktemp /tmp/nupeluka-failed-XXXXXX)"
keep_output() {
  local log="$1" stage="$2" name="$3"
  echo "---- $stage: $name" >>"$failed_output"
  awk -v name="$name" '
    $0 ~ "^[0-9]+/[0-9]+ Test: " && substr($0, index($0, "Test: ") + 6) == name { inside = 1; next }
    inside && /^<end of output>$/ { exit }
    inside { print }' "$log" | tail -n 40 >>"$failed_output"
}

# The printing tests print on a private print server of their own.
print_server="$(mktemp -d /tmp/nupeluka-cups-XXXXXX)"
trap '"$root/scripts/print-server.sh" stop "$print_server"; rm -f "$failed_output"' EXIT
if print_env="$("$root/scripts/print-server.sh" start "$print_server")"; then
  eval "$print_env"
else
  failed "the private print server did not start (the printing tests fail without it)"
fi

# Runs ctest in `dir` with the given options; each failed test becomes a
# failure of `stage`.
run_tests() {
  local stage="$1" dir="$2"; shift 2
  if ! (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@"); then
    local list="$dir/Testing/Temporary/LastTestsFailed.log" name
    if [ -s "$list" ]; then
      while IFS= read -r name; do
        failed "$stage: ${name#*:}"
        keep_output "$dir/Testing/Temporary/LastTest.log" "$stage" "${name#*:}"
      done <"$list"
    else
      failed "$stage: ctest $*"
    fi
  fi
}

# Configures and builds in `dir`; false when either fails.
build() {
  local stage="$1" dir="$2"; shift 2
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null; then
    failed "$stage: configuring"
    return 1
  fi
  cmake --build "$dir" || { failed "$stage: building"; return 1; }
}

# The normal build also builds the benchmarks (running them is not a test).
# Its tests run in two turns: everything but the package's checks, then
# those, so that the package's own full build never runs beside the
# real-display and Wine tests.
normal="$root/build/test"
if build "normal build" "$normal" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUPELUKA_BENCH=ON; then
  NUPELUKA_TEST_TIME_FACTOR="$time_factor" run_tests "normal build" "$normal" -LE '^package$'
  run_tests "normal build, the package" "$normal" -L '^package$'
fi

sanitize="$root/build/sanitize"
if build "sanitizer build" "$sanitize" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug -DNUPELUKA_SANITIZE=ON; then
  NUPELUKA_TEST_TIME_FACTOR="$(awk -v f="$time_factor" 'BEGIN { print 3 * f }')" \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "sanitizer build" "$sanitize"
fi

# The program and its tests build with Clang as well (built, not run again).
CC=clang CXX=clang++ build "Clang build" "$root/build/clang" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON

# The environment file reader under libFuzzer for a minute, from the seed
# corpus: a crash, a leak, a run over 10 s or over 1 GiB fails.
fuzz_build="$root/build/fuzz"
if CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DBUILD_TESTING=OFF -DNUPELUKA_FUZZ=ON >/dev/null &&
   cmake --build "$fuzz_build" --target reader_fuzz; then
  fuzz_work="$(mktemp -d /tmp/nupeluka-fuzz-XXXXXX)"
  if "$fuzz_build/fuzz/reader_fuzz" -max_total_time=60 -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
       -artifact_prefix="$fuzz_work/" -print_final_stats=1 "$fuzz_work" "$root/fuzz/corpus"; then
    rm -rf "$fuzz_work"
  else
    failed "the reader's fuzz target; what it found is in $fuzz_work"
  fi
else
  failed "fuzz build"
fi

if [ ${#failures[@]} -gt 0 ]; then
  if [ -s "$failed_output" ]; then
    echo >&2
    echo "The end of each failed test's output:" >&2
    cat "$failed_output" >&2
  fi
  echo >&2
  echo "${#failures[@]} failure(s):" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "All tests passed."
