#!/usr/bin/env bash
# Checks the Debian package, one step per call:
#   check_package.sh build <folder> <cpack> <CPack config>
#     makes the package in <folder> and unpacks it into <folder>/root
#   check_package.sh <step> <folder> <shown-windows hook> <source folder>
#     steps: contents, desktop-entry, metainfo, start, menu-start
set -euo pipefail
step="$1" folder="$2"
root="$folder/root"

fail() { echo "FAIL: $*" >&2; exit 1; }

the_package() {
  local found=("$folder"/nupeluka_*.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "not exactly one package in $folder: ${found[*]}"
  echo "${found[0]}"
}

build() {
  local cpack="$1" config="$2"
  rm -rf "$folder"
  "$cpack" -G DEB -B "$folder" --config "$config"
  dpkg-deb -x "$(the_package)" "$root"
}

expected_files() {
  echo ./usr/bin/nupeluka
  echo ./usr/libexec/nupeluka/nupeluka-menu
  echo ./usr/share/applications/nupeluka.desktop
  for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/nupeluka.png"
  done
  echo ./usr/share/metainfo/io.github.nupeluka.nupeluka.metainfo.xml
}

# The files the package holds, its dependencies, and what they are.
contents() {
  local package listing
  package="$(the_package)"
  listing="$(dpkg-deb -c "$package")"
  diff -u <(expected_files | sort) <(awk '$NF !~ /\/$/ {print $NF}' <<<"$listing" | sort) ||
    fail "the package holds other files than expected"
  for program in ./usr/bin/nupeluka ./usr/libexec/nupeluka/nupeluka-menu; do
    grep -qE "^-rwxr-xr-x root/root .* $program\$" <<<"$listing" || fail "$program is not an executable of root"
  done

  local depends
  depends="$(dpkg-deb -f "$package" Depends)"
  for needed in fonts-ipafont-gothic qt6-qpa-plugins libqt6widgets6 libqt6printsupport6 libcups2 libc6; do
    grep -qE "(^|, )$needed( |,|\$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done

  for size in 16 22 24 32 48 64 128 256; do
    file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/nupeluka.png" |
      grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "the ${size}px icon is not a ${size}x${size} RGBA PNG"
  done

  # Nothing of the build tree in the installed program.
  local binary="$root/usr/bin/nupeluka" build_tree
  build_tree="$(cd "$folder/.." && pwd)"
  ! readelf -d "$binary" | grep -qE 'RPATH|RUNPATH' || fail "the program carries a library search path"
  ! grep -qF "$build_tree" "$binary" || fail "the program names the build tree $build_tree"
}

desktop_entry() {
  local entry="$root/usr/share/applications/nupeluka.desktop" report
  report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  grep -qx 'Name\[ja\]=ヌペルカ' "$entry" || fail "no Japanese name"
  grep -q '^Comment\[ja\]=' "$entry" || fail "no Japanese comment"
  grep -qx 'Exec=/usr/libexec/nupeluka/nupeluka-menu' "$entry" || fail "Exec is not the menu start, without arguments"
  grep -qx 'Icon=nupeluka' "$entry" || fail "Icon is not nupeluka"
}

metainfo() {
  local source="$1" file="$root/usr/share/metainfo/io.github.nupeluka.nupeluka.metainfo.xml"
  appstreamcli validate --no-net --strict "$file" || fail "appstreamcli validate"
  grep -q '<summary>' "$file" && grep -q '<summary xml:lang="ja">' "$file" || fail "no English and Japanese summary"
  grep -q '<launchable type="desktop-id">nupeluka.desktop</launchable>' "$file" || fail "no launchable desktop entry"
  # Every screenshot named is one the tests made, kept in packaging/screenshots/.
  local images
  images="$(grep -o '<image>[^<]*</image>' "$file" | sed 's|</image>||; s|.*/||')"
  [ -n "$images" ] || fail "no screenshot"
  for image in $images; do
    file -b "$source/packaging/screenshots/$image" | grep -q '^PNG image data' || fail "no screenshot $image in packaging/screenshots"
  done
}

# Runs a command with the hook loaded, headless, and checks that the main
# window alone is shown and the program ends cleanly when asked to.
expect_main_window() {
  local hook="$1" start_directory="$2"; shift 2
  local output status=0
  output="$(LD_PRELOAD="$hook" QT_QPA_PLATFORM=offscreen timeout 60 "$@")" || status=$?
  local expected
  expected="$(printf 'start directory\t%s\nshown\tForm1\tヌペルカ　Ver1.30\t212x45' "$start_directory")"
  [ "$status" -eq 0 ] && [ "$output" = "$expected" ] ||
    fail "$* (exit $status) showed:
$output
instead of:
$expected"
}

scratch() { mktemp -d "${TMPDIR:-/tmp}/nupeluka-package-XXXXXX"; }

start() {
  local hook="$1" dir
  dir="$(scratch)"
  (cd "$dir" && expect_main_window "$hook" "$dir" "$root/usr/bin/nupeluka")
  rm -rf "$dir"
}

# The desktop entry's command, run from the unpacked package with the given
# data directory ("" for none), starts the program in the expected folder.
expect_menu_start() {
  local hook="$1" dir="$2" data_home="$3" start_directory="$4" exec_line
  exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/nupeluka.desktop")"
  (
    cd "$dir"
    export HOME="$dir/home"
    if [ -n "$data_home" ]; then export XDG_DATA_HOME="$data_home"; else unset XDG_DATA_HOME; fi
    expect_main_window "$hook" "$start_directory" "$root$exec_line"
  )
}

# Menu starts keep the environment files in the user's data directory; where
# that folder cannot be made, in the folder the menu runs the program from.
menu_start() {
  local hook="$1" dir
  dir="$(scratch)"
  mkdir -p "$dir/home"
  expect_menu_start "$hook" "$dir" "" "$dir/home/.local/share/nupeluka"
  expect_menu_start "$hook" "$dir" "$dir/data" "$dir/data/nupeluka"
  expect_menu_start "$hook" "$dir" relative "$dir/home/.local/share/nupeluka"
  expect_menu_start "$hook" "$dir" /proc/no-such-folder "$dir"
  rm -rf "$dir"
}

case "$step" in
  build) build "$3" "$4" ;;
  contents) contents ;;
  desktop-entry) desktop_entry ;;
  metainfo) metainfo "$4" ;;
  start) start "$3" ;;
  menu-start) menu_start "$3" ;;
  *) fail "unknown step $step" ;;
esac
