#!/usr/bin/env bash
# Checks the .deb of a build, one stage per call:
#   package_test.sh <stage> <build directory> <work directory> <version> <window built: 0|1>
# build     makes the .deb with cpack into <work>/out and unpacks it with dpkg -x into <work>/root
# contents  the control fields, the files and their modes, stripped binaries, the unpacked
#           ziffrant-calc (and ziffrant's --version and --help without a display), man pages
#           that name every option of --help
# lintian   no error from lintian (its warnings are printed)
# appstream appstreamcli validate on the installed metainfo
# desktop   desktop-file-validate on the installed desktop entry
# A stage whose tool is missing ends with 77 (skipped) and says why.
set -euo pipefail

stage=$1
build=$(readlink -f "$2")
work=$3
version=$4
gui=$5
out=$work/out
root=$work/root

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/install-deps.sh --tests installs it)"; }
the_deb() {
  local debs=("$out"/ziffrant_*.deb)
  [ -f "${debs[0]}" ] || fail "no .deb in $out (the stage 'build' makes it)"
  echo "${debs[0]}"
}

case $stage in
build)
  need dpkg-shlibdeps
  rm -rf "$work"
  mkdir -p "$out"
  # The sanitizer runtimes would report the leaks of the tools cpack runs on the programs.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
  deb=$(the_deb)
  dpkg-deb -x "$deb" "$root"
  echo "PASS: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
  ;;

contents)
  need file
  deb=$(the_deb)
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = ziffrant ] || fail "package name: $(field Package)"
  [ "$(field Version)" = "$version" ] || fail "package version $(field Version), the project's is $version"
  depends=$(field Depends)
  [[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends lacks what shlibdeps finds: $depends"
  if [ "$gui" = 1 ]; then
    [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks the Qt widgets library: $depends"
  fi

  files=(usr/bin/ziffrant-calc usr/share/man/man1/ziffrant-calc.1.gz
         usr/share/doc/ziffrant/copyright usr/share/doc/ziffrant/changelog.gz)
  if [ "$gui" = 1 ]; then
    files+=(usr/bin/ziffrant usr/share/man/man1/ziffrant.1.gz usr/share/ziffrant/guide/guide.htm
            usr/share/applications/ziffrant.desktop usr/share/metainfo/org.example.ziffrant.metainfo.xml
            usr/share/icons/hicolor/scalable/apps/ziffrant.svg)
    for size in 16 24 32 48 64 128 256; do files+=("usr/share/icons/hicolor/${size}x${size}/apps/ziffrant.png"); done
  fi
  for f in "${files[@]}"; do
    [ -f "$root/$f" ] || fail "$f is not in the package"
  done
  grep -q 'License: Expat' "$root/usr/share/doc/ziffrant/copyright" || fail "the copyright file names no licence"
  # Nothing but directories of mode 755 and files of 644 (755 for the programs), owned by root.
  bad=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" || ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x")')
  [ -z "$bad" ] || fail "unusual owner or mode: $bad"
  for program in "$root"/usr/bin/*; do
    file -b "$program" | grep -q ', stripped' || fail "$(basename "$program") is not stripped: $(file -b "$program")"
  done

  calc=$root/usr/bin/ziffrant-calc
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  [ "$("$calc" '2^100' '1/8')" = "$(printf '1267650600228229401496703205376\n0,125')" ] ||
    fail "the unpacked ziffrant-calc calculates: $("$calc" '2^100' '1/8' 2>&1)"
  [ "$("$calc" --version | head -n1)" = "ziffrant-calc (Ziffrant) $version" ] ||
    fail "ziffrant-calc --version: $("$calc" --version | head -n1)"

  programs=(ziffrant-calc)
  [ "$gui" = 1 ] && programs+=(ziffrant)
  for program in "${programs[@]}"; do
    # Without a display: --help and --version must answer without touching one.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --help) ||
      fail "$program --help without a display"
    first=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" --version | head -n1)
    [ "$first" = "$program (Ziffrant) $version" ] || fail "$program --version: $first"
    page=$(zcat "$root/usr/share/man/man1/$program.1.gz")
    grep -q "^\.TH \"\?${program^^}\"\? \"\?1\"\?" <<<"$page" || fail "$program.1 is not a section 1 page"
    grep -qF "$version" <<<"$page" || fail "$program.1 does not give the version $version"
    # The page has its sections, and the copyright, licence and warranty lines each stand on
    # a line of their own when the page is shown.
    for section in NAME SYNOPSIS DESCRIPTION COPYRIGHT; do
      grep -qx "\.SH \"\?$section\"\?" <<<"$page" || fail "$program.1 has no section $section"
    done
    if command -v groff >/dev/null; then
      shown=$(groff -man -Tutf8 -P-cbou <<<"$page" 2>/dev/null | sed -n '/^COPYRIGHT/,$p' | sed 's/^ *//')
      for line in "Copyright © 2026 The Ziffrant developers" "License:" "There is NO WARRANTY"; do
        grep -q "^$line" <<<"$shown" || fail "$program.1: «$line» does not begin a line of COPYRIGHT: $shown"
      done
    fi
    # Every option of --help is in the page (man writes a dash as \-).
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
      grep -qF -- "${option//-/\\-}" <<<"$page" || fail "$program.1 does not mention $option"
    done
  done
  echo "PASS: control fields, ${#files[@]} files, modes, stripped programs, ziffrant-calc runs, man pages"
  ;;

lintian)
  need lintian
  deb=$(the_deb)
  # --allow-root: CI runs as root; lintian only reads the package.
  report=$(lintian --allow-root --no-tag-display-limit --display-info "$deb" 2>&1) || true
  echo "$report"
  if grep -q '^E: ' <<<"$report"; then fail "lintian reports errors"; fi
  echo "PASS: lintian reports no error"
  ;;

appstream)
  need appstreamcli
  # --no-net: the screenshot's address is not fetched; the file itself is docs/screenshot.png.
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.ziffrant.metainfo.xml" ||
    fail "appstreamcli does not accept the metainfo"
  grep -q '<launchable type="desktop-id">ziffrant.desktop</launchable>' \
    "$root/usr/share/metainfo/org.example.ziffrant.metainfo.xml" || fail "the metainfo launches no ziffrant.desktop"
  echo "PASS: appstreamcli validate"
  ;;

desktop)
  need desktop-file-validate
  entry=$root/usr/share/applications/ziffrant.desktop
  report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; fail "desktop-file-validate"; }
  [ -z "$report" ] || { echo "$report"; fail "desktop-file-validate has remarks"; }
  grep -qx 'Categories=Utility;Calculator;' "$entry" || fail "categories: $(grep Categories "$entry")"
  grep -qx 'Exec=/usr/bin/ziffrant --user-folder' "$entry" || fail "$(grep Exec "$entry")"
  echo "PASS: desktop-file-validate"
  ;;

*)
  fail "unknown stage $stage"
  ;;
esac
