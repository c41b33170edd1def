#!/usr/bin/env bash
# scripts/test.sh runs every stage when earlier ones fail, lists every
# failure at the end and ends with a non-zero status; the package's checks
# run in a turn of their own, after the other tests of the normal build.
# Run on a copy of the script, with stand-ins for the tools it calls.
set -uo pipefail
source_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d /tmp/nupeluka-test-script-XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

root="$work/root"
mkdir -p "$root/scripts" "$work/bin"
cp "$source_root/scripts/test.sh" "$root/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/install-deps.sh"
printf '#!/bin/sh\n[ "$1" = start ] && echo "export CUPS_SERVER=nowhere"\nexit 0\n' >"$root/scripts/print-server.sh"
log="$work/calls"
# cmake: configuring always works; building the sanitizer build fails; the
# fuzz build makes a fuzz target that finds a crash.
cat >"$work/bin/cmake" <<'TOOL'
#!/bin/sh
echo "cmake $*" >>"$CALLS"
previous=
for word; do [ "$previous" = -B ] && mkdir -p "$word"; previous="$word"; done
case "$*" in
  --build*/build/sanitize*) exit 1 ;;
  --build*/build/fuzz*) mkdir -p "$2/fuzz" && printf '#!/bin/sh\nexit 1\n' >"$2/fuzz/reader_fuzz" &&
                        chmod +x "$2/fuzz/reader_fuzz" ;;
esac
exit 0
TOOL
# ctest: in the normal build, one test of the first turn fails.
cat >"$work/bin/ctest" <<'TOOL'
#!/bin/sh
echo "ctest in $(pwd) $*" >>"$CALLS"
mkdir -p Testing/Temporary
case "$*" in
  *-LE*) echo "7:RealDisplay.Behaves/Planted" >Testing/Temporary/LastTestsFailed.log
         printf '%s\n' "6/9 Test: RealDisplay.Behaves/Other" "Output:" "other output" "<end of output>" \
                "7/9 Test: RealDisplay.Behaves/Planted" "Output:" "what the planted test said" \
                "<end of output>" "Test Failed." >Testing/Temporary/LastTest.log
         exit 8 ;;
esac
rm -f Testing/Temporary/LastTestsFailed.log
exit 0
TOOL
chmod +x "$root/scripts/"*.sh "$work/bin/"*

CALLS="$log" PATH="$work/bin:$PATH" "$root/scripts/test.sh" >"$work/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "test.sh ended with status 0 although stages failed"
summary="$(sed -n '/failure(s):/,$p' "$work/out")"
for expected in "3 failure(s):" "normal build: RealDisplay.Behaves/Planted" "sanitizer build: building" \
                "the reader's fuzz target"; do
  grep -qF -- "$expected" <<<"$summary" || fail "the summary lacks \"$expected\""
done
outputs="$(sed -n "/The end of each failed test's output:/,/failure(s):/p" "$work/out")"
grep -qF "what the planted test said" <<<"$outputs" || fail "the failed test's output is not repeated at the end"
grep -qF "other output" <<<"$outputs" && fail "another test's output is repeated at the end"
grep -q -- "--build $root/build/clang" "$log" || fail "the Clang build did not run after a failure"
grep -q "ctest in $root/build/sanitize" "$log" && fail "the sanitizer build's tests ran although it did not build"
first_turn="$(grep -nF "ctest in $root/build/test" "$log" | grep -F -- "-LE ^package\$" | cut -d: -f1)"
package_turn="$(grep -nF "ctest in $root/build/test" "$log" | grep -F -- "-L ^package\$" | cut -d: -f1)"
[ -n "$first_turn" ] && [ -n "$package_turn" ] && [ "$first_turn" -lt "$package_turn" ] ||
  fail "the package's checks did not run after the other tests of the normal build"

[ "$failures" -eq 0 ] || { echo "--- test.sh said:" >&2; cat "$work/out" >&2; echo "--- calls:" >&2; cat "$log" >&2; }
exit $((failures > 0))
