#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build, which also builds and checks the Debian package, and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds everything
# with Clang and runs the reader's fuzz target. It writes only under build/
# and the temp directory.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --test
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

# The printing tests print on a private print server of their own.
print_server="$(mktemp -d /tmp/nupeluka-cups-XXXXXX)"
trap '"$root/scripts/print-server.sh" stop "$print_server"' EXIT
print_env="$("$root/scripts/print-server.sh" start "$print_server")"
eval "$print_env"

run_suite() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

# The normal build also builds the benchmarks (running them is not a test).
run_suite "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUPELUKA_BENCH=ON

ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DNUPELUKA_SANITIZE=ON

# The program and its tests build with Clang as well (built, not run again).
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/clang" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBUILD_TESTING=ON >/dev/null
cmake --build "$root/build/clang"

# The environment file reader under libFuzzer for a minute, from the seed
# corpus: a crash, a leak, a run over 10 s or over 1 GiB fails.
fuzz_build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DNUPELUKA_FUZZ=ON >/dev/null
cmake --build "$fuzz_build" --target reader_fuzz
fuzz_work="$(mktemp -d /tmp/nupeluka-fuzz-XXXXXX)"
"$fuzz_build/fuzz/reader_fuzz" -max_total_time=60 -timeout=10 -rss_limit_mb=1024 -max_len=65536 \
  -artifact_prefix="$fuzz_work/" -print_final_stats=1 "$fuzz_work" "$root/fuzz/corpus" ||
  { echo "The reader's fuzz target failed; what it found is in $fuzz_work" >&2; exit 1; }
rm -rf "$fuzz_work"
echo "All tests passed."
