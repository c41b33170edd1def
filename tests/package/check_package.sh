#!/usr/bin/env bash
# Checks the Debian package, one step per call:
#   check_package.sh build <folder> <source folder>
#     builds the package as Debian does (dpkg-buildpackage) from a copy of
#     the source folder's files in <folder>, and unpacks it into <folder>/root
#   check_package.sh <step> <folder> <shown-windows hook> <source folder>
#     steps: contents, facts, lintian, hardening, desktop-entry, metainfo,
#     start, menu-start, manual-pages, source, as-installed, nocheck
set -euo pipefail
step="$1" folder="$2"
root="$folder/root"

fail() { echo "FAIL: $*" >&2; exit 1; }

the_package() {
  local found=("$folder"/nupeluka_*.deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || fail "not exactly one package in $folder: ${found[*]}"
  echo "${found[0]}"
}

# The files git knows in the source folder (tracked, or new and not
# ignored), as a fresh clone with the work in progress would hold them.
copy_source() {
  local source="$1" copy="$2"
  mkdir -p "$copy"
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf -) | tar -C "$copy" -xf -
}

# The files of the copied source folder, one a line, sorted.
files_in() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}

build() {
  local source="$1" copy="$folder/nupeluka" log="$folder/build.log"
  rm -rf "$folder"
  copy_source "$source" "$copy"
  files_in "$copy" >"$folder/source-files"
  # On every processor, with whatever else the caller asks of the build.
  local options="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)"
  (cd "$copy" && DEB_BUILD_OPTIONS="${options# }" dpkg-buildpackage -b -us -uc) >"$log" 2>&1 ||
    { cat "$log"; fail "dpkg-buildpackage"; }
  # Built with Debian's flags, the code compiles as cleanly as with ours.
  ! grep -i 'warning' "$log" || fail "the package build warns (whole log in $log)"
  dpkg-deb -x "$(the_package)" "$root"
}

expected_files() {
  echo ./usr/bin/nupeluka
  echo ./usr/bin/nupeluka-cli
  echo ./usr/libexec/nupeluka/nupeluka-menu
  echo ./usr/share/applications/nupeluka.desktop
  for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/nupeluka.png"
  done
  echo ./usr/share/metainfo/io.github.nupeluka.nupeluka.metainfo.xml
  echo ./usr/share/man/man1/nupeluka.1.gz
  echo ./usr/share/man/man1/nupeluka-cli.1.gz
  echo ./usr/share/man/ja/man1/nupeluka.1.gz
  echo ./usr/share/bash-completion/completions/nupeluka-cli
  echo ./usr/share/doc/nupeluka/copyright
  echo ./usr/share/doc/nupeluka/changelog.gz
}

# A relation field names the package, alone or among alternatives.
expect_relation() {
  local field="$1" value="$2" package="$3"
  grep -qE "(^|[,|] *)$package( |,|\||\$)" <<<"$value" || fail "$field lacks $package: $value"
}

# The files the package holds, its relations, and what they are.
contents() {
  local package listing
  package="$(the_package)"
  listing="$(dpkg-deb -c "$package")"
  diff -u <(expected_files | sort) <(awk '$NF !~ /\/$/ {print $NF}' <<<"$listing" | sort) ||
    fail "the package holds other files than expected"
  for program in ./usr/bin/nupeluka ./usr/bin/nupeluka-cli ./usr/libexec/nupeluka/nupeluka-menu; do
    grep -qE "^-rwxr-xr-x root/root .* $program\$" <<<"$listing" || fail "$program is not an executable of root"
  done

  # The Japanese font and the Japanese standard dialogs; no platform that
  # serves the windows to the network.
  local depends suggests
  depends="$(dpkg-deb -f "$package" Depends)"
  for needed in fonts-ipafont-gothic qt6-translations-l10n libqt6widgets6 libqt6printsupport6 libcups2 libc6; do
    expect_relation Depends "$depends" "$needed"
  done
  ! grep -q 'qt6-qpa-plugins' <<<"$depends" || fail "Depends brings the network display platform: $depends"
  # Japanese input: an input method with a Japanese engine and its Qt 6
  # front end (ibus's is part of Qt itself), suggested only: with what it
  # recommends in turn, it would triple a plain installation, and a Japanese
  # desktop has one already.
  suggests="$(dpkg-deb -f "$package" Suggests)"
  for wanted in ibus-anthy ibus-mozc fcitx5-anthy fcitx5-mozc fcitx5-frontend-qt6 ibus; do
    expect_relation Suggests "$suggests" "$wanted"
  done
  local recommends
  recommends="$(dpkg-deb -f "$package" Recommends)"
  ! grep -qE 'ibus|fcitx' <<<"$recommends" || fail "the package recommends an input method: $recommends"

  for size in 16 22 24 32 48 64 128 256; do
    file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/nupeluka.png" |
      grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" || fail "the ${size}px icon is not a ${size}x${size} RGBA PNG"
  done

  # Nothing of the build tree in the installed program.
  local binary build_tree
  build_tree="$(cd "$folder/.." && pwd)"
  for binary in "$root/usr/bin/nupeluka" "$root/usr/bin/nupeluka-cli"; do
    ! readelf -d "$binary" | grep -qE 'RPATH|RUNPATH' || fail "$binary carries a library search path"
    ! grep -qF "$build_tree" "$binary" || fail "$binary names the build tree $build_tree"
  done
}

# Version, maintainer and homepage are told alike by the package, the
# program, its manual page, its metainfo and the README.
facts() {
  local source="$1" package version maintainer homepage
  package="$(the_package)"
  version="$(dpkg-deb -f "$package" Version)"
  maintainer="$(dpkg-deb -f "$package" Maintainer)"
  homepage="$(dpkg-deb -f "$package" Homepage)"
  local program="$root/usr/bin/nupeluka" answer
  answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C.UTF-8 "$program" --version | head -n 1)"
  [ "$answer" = "nupeluka $version" ] || fail "--version says \"$answer\", the package is $version"
  answer="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C.UTF-8 "$program" --help)"
  grep -qxF "Report bugs to: $maintainer" <<<"$answer" || fail "--help does not send bug reports to $maintainer"
  answer="$(LANG=C.UTF-8 "$root/usr/bin/nupeluka-cli" --version | head -n 1)"
  [ "$answer" = "nupeluka-cli $version" ] || fail "nupeluka-cli --version says \"$answer\", the package is $version"
  zcat "$root/usr/share/man/man1/nupeluka-cli.1.gz" | grep -q "^\.TH NUPELUKA-CLI 1 \"[0-9-]*\" \"nupeluka $version\"" ||
    fail "the manual page of nupeluka-cli is not of version $version"
  for page in man/man1 man/ja/man1; do
    zcat "$root/usr/share/$page/nupeluka.1.gz" | grep -q "^\.TH NUPELUKA 1 \"[0-9-]*\" \"nupeluka $version\"" ||
      fail "the manual page in $page is not of version $version"
    zcat "$root/usr/share/$page/nupeluka.1.gz" | grep -qF "$maintainer" || fail "the manual page in $page names no $maintainer"
  done
  local metainfo="$root/usr/share/metainfo/io.github.nupeluka.nupeluka.metainfo.xml"
  grep -qE "^    <release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\">" "$metainfo" ||
    fail "the metainfo's releases do not begin with $version"
  grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "the metainfo's homepage is not $homepage"
  grep -qF "$maintainer" "$source/README.md" || fail "README.md does not say that bugs go to $maintainer"
  grep -qF "$homepage" "$source/README.md" || fail "README.md does not name the homepage $homepage"
}

# Debian's checker on what the build made (the package, its debug symbols,
# the upload's description): no error and no warning; the pedantic remarks
# are shown.
lint() {
  local package
  package="$(the_package)"
  lintian --fail-on error,warning --pedantic --info --tag-display-limit 0 "${package%.deb}.changes" ||
    fail "lintian finds errors or warnings"
}

# The source package, made from the tree the package was just built in, with
# the build folders of scripts/run.sh and scripts/test.sh planted beside:
# it holds the sources alone (but for version control's files), making it
# cleans away what the build made, and Debian's checker finds no error or
# warning in it.
source_package() {
  local copy="$folder/nupeluka" log="$folder/source.log"
  local planted=(build/run/CMakeCache.txt build/run/nupeluka-cli build-clang/CMakeCache.txt)
  local file
  for file in "${planted[@]}"; do
    mkdir -p "$(dirname "$copy/$file")"
    cp "$root/usr/bin/nupeluka-cli" "$copy/$file"
  done
  rm -f "$folder"/nupeluka_*_source.changes
  (cd "$copy" && dpkg-buildpackage -S -us -uc) >"$log" 2>&1 || { cat "$log"; fail "dpkg-buildpackage -S"; }
  local changes=("$folder"/nupeluka_*_source.changes) tarball=("$folder"/nupeluka_*.tar.xz)
  diff -u <(grep -v -E '(^|/)\.git' "$folder/source-files") \
    <(tar -tJf "${tarball[0]}" | sed 's|^[^/]*/||' | grep -v -e '/$' -e '^$' | LC_ALL=C sort) ||
    fail "the source package holds other files than the sources"
  # debian/files is dpkg-buildpackage's own list of what it has just made.
  diff -u <(printf '%s\n' "${planted[@]}" | LC_ALL=C sort - "$folder/source-files") \
    <(files_in "$copy" | grep -vx 'debian/files') ||
    fail "cleaning the source folder leaves other files than before the build"
  lintian --fail-on error,warning --pedantic --info --tag-display-limit 0 "${changes[0]}" ||
    fail "lintian finds errors or warnings in the source package"
}

# The package build runs the tests (see build.log); nocheck leaves them out:
# neither configured nor run.
nocheck() {
  local source="$1" dry_run
  grep -qE '^[0-9]+% tests passed, 0 tests failed out of [1-9]' "$folder/build.log" ||
    fail "the package build ran no tests (whole log in $folder/build.log)"
  (cd "$source" && DEB_BUILD_OPTIONS=nocheck make -s -n -f debian/rules override_dh_auto_configure) |
    grep -q -- '-DBUILD_TESTING=OFF' || fail "with nocheck the package build still builds the tests"
  dry_run="$(cd "$source" && DEB_BUILD_OPTIONS=nocheck DH_NO_ACT=1 debian/rules build-arch)"
  ! grep -q 'dh_auto_test' <<<"$dry_run" || fail "with nocheck the package build still runs the tests: $dry_run"
}

# The manual pages as mandoc checks them: no warning, no error.
manual_pages() {
  local page
  for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/*/man1/*.1.gz; do
    mandoc -Tlint -Wwarning "$page" || fail "mandoc -Tlint finds faults in $page"
  done
}

# The package's own tests (debian/tests), run as autopkgtest runs them but
# on the unpacked package, its programs first on the PATH: each test's
# packages installed, its status 0, nothing on standard error unless
# allowed.
as_installed() {
  local tests="$1/debian/tests" names depends restrictions
  while IFS='|' read -r names depends restrictions; do
    local dependency name
    for dependency in ${depends//,/ }; do
      [ "$dependency" = @ ] && continue
      dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null | grep -q 'install ok installed' ||
        fail "tests $names need $dependency, which is not installed"
    done
    for name in $names; do
      local work programs status=0
      work="$(scratch)"
      programs="$(cd "$root/usr/bin" && pwd)"
      PATH="$programs:$PATH" AUTOPKGTEST_TMP="$work" "$tests/$name" >"$work.out" 2>"$work.err" || status=$?
      cat "$work.out" "$work.err"
      [ "$status" -eq 0 ] || fail "test $name ends with status $status"
      [[ "$restrictions" == *allow-stderr* ]] || [ ! -s "$work.err" ] || fail "test $name writes to standard error"
      rm -rf "$work" "$work.out" "$work.err"
    done
  done < <(awk -v RS= -F '\n' '{
      names = depends = restrictions = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Tests:/) names = substr($i, 7)
        else if ($i ~ /^Depends:/) depends = substr($i, 9)
        else if ($i ~ /^Restrictions:/) restrictions = substr($i, 14)
      }
      print names "|" depends "|" restrictions
    }' "$tests/control")
}

# Control-flow protection cannot be had on Debian 12: its C library's start
# files are built without it, so no program there is marked for it.
hardening() {
  hardening-check --nocfprotection "$root/usr/bin/nupeluka" "$root/usr/bin/nupeluka-cli" || fail "hardening-check"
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
  grep -qx '  <project_license>MIT</project_license>' "$file" || fail "the project licence is not MIT"
  grep -q '<li>' "$file" || fail "no release notes"
  # Every screenshot shown is one the real-display tests compare with the
  # program as it is, kept in packaging/screenshots/, wide enough for a
  # software centre.
  local images width
  images="$(grep -o '<image>[^<]*</image>' "$file" | sed 's|</image>||; s|.*<image>||')"
  [ -n "$images" ] || fail "no screenshot"
  for image in $images; do
    [[ "$image" == */raw/main/packaging/screenshots/* ]] || fail "screenshot $image is not one of packaging/screenshots"
    local picture="$source/packaging/screenshots/${image##*/}"
    width="$(file -b "$picture" | sed -n 's/^PNG image data, \([0-9]*\) x [0-9]*,.*/\1/p')"
    [ -n "$width" ] || fail "no screenshot $picture"
    [ "$width" -ge 620 ] || fail "screenshot $picture is $width pixels wide, less than 620"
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
  build) build "$3" ;;
  contents) contents ;;
  facts) facts "$4" ;;
  lintian) lint ;;
  hardening) hardening ;;
  desktop-entry) desktop_entry ;;
  metainfo) metainfo "$4" ;;
  start) start "$3" ;;
  menu-start) menu_start "$3" ;;
  manual-pages) manual_pages ;;
  source) source_package ;;
  as-installed) as_installed "$4" ;;
  nocheck) nocheck "$4" ;;
  *) fail "unknown step $step" ;;
esac
