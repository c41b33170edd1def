#!/usr/bin/env bash
# Installs from Debian's packages what is missing:
#   install-deps.sh         what building and running the program need: the
#                           compiler, the Build-Depends and the Depends of
#                           debian/control (debhelper, which makes the
#                           package, aside);
#   install-deps.sh --test  and what the tests need besides.
# Does nothing when everything is there already.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The packages a field of debian/control names: the first of each set of
# alternatives, without versions, architectures, build profiles or
# substitution variables; those only the tests need (<!nocheck>) with --test.
control_field() {
  local only_for_tests='<!nocheck>'
  [ "$2" = --test ] && only_for_tests='^$'
  awk -v field="$1" '
    /^#/ { next }
    /^[^ \t]/ { in_field = sub("^" field ":", "") }
    in_field { print }
  ' "$root/debian/control" |
    tr ',' '\n' | grep -v -e "$only_for_tests" |
    sed -e 's/|.*//' -e 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/\${[^}]*}//g' |
    tr -d ' \t' | grep -v -e '^$' -e '^debhelper-compat$'
}

packages=(build-essential $(control_field Build-Depends "${1:-}") $(control_field Depends "${1:-}"))
if [ "${1:-}" = --test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox icewm libx11-dev libxtst-dev
    cups cups-client cups-filters poppler-utils
    valgrind diffutils findutils
    # scripts/soak.sh: the load it runs the real-display and Wine tests under
    stress-ng
    wine64 gcc-mingw-w64-x86-64
    # real-display tests: Japanese input through IBus with Anthy on a private
    # D-Bus session, and a Wayland desktop (Weston with XWayland)
    dbus dbus-bin ibus ibus-anthy weston xwayland
    clang libclang-rt-14-dev
    git debhelper lintian devscripts file desktop-file-utils appstream mandoc
    # nupeluka-cli in a Japanese EUC-JP locale made by localedef
    locales
    # the package's own tests (debian/tests), run by the package tests
    xauth xdotool
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run this as root, or install sudo, to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
