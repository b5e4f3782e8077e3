#!/bin/sh
# The Debian package as CI checks it (root only): built with CPack from this build, lintian
# reports no error and no warning, it installs with dpkg -i, the installed trevana answers
# --version, the installed desktop entry passes desktop-file-validate, man renders both pages
# without warnings, and dpkg -r removes it cleanly. Exit 77 (skipped) when not root or when a
# trevana package is installed already (it is not ours to replace).
# usage: package_checks.sh BUILD_DIR
build=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package needs root (CI runs as root)"
  exit 77
fi
if dpkg-query -W -f='${Status}' trevana 2>/dev/null | grep -q "installed"; then
  echo "SKIPPED: a trevana package is installed on this machine already"
  exit 77
fi
work=$(mktemp -d)
installed=""
cleanup() {
  [ -n "$installed" ] && dpkg -r trevana > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# dpkg_run ARGS: dpkg, waiting while another package manager holds the lock.
dpkg_run() {
  n=0
  while :; do
    dpkg "$@" > "$work/dpkg.log" 2>&1 && return 0
    grep -q "lock" "$work/dpkg.log" || return 1
    n=$((n + 1)); [ $n -gt 60 ] && return 1
    sleep 2
  done
}

( cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" ) > "$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/trevana_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package built"
echo "built $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q "libglut" || fail "the dependencies do not come from the binaries"
[ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm')" ] \
  || fail "the package has maintainer scripts it does not need"

lintian "$deb" > "$work/lintian.txt" 2>&1
if grep -E "^(E|W):" "$work/lintian.txt"; then fail "lintian reports errors or warnings"; fi
echo "lintian: no errors, no warnings"

dpkg_run -i "$deb" || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
installed=1
out=$(env -u DISPLAY trevana --version) || fail "trevana --version failed"
[ "$out" = "trevana 1.0.0" ] || fail "trevana --version printed '$out'"
[ "$(command -v trevana)" = /usr/bin/trevana ] || fail "trevana is not /usr/bin/trevana"
out=$(desktop-file-validate /usr/share/applications/trevana.desktop 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for page in trevana trevana-drive; do
  path=$(man -w "$page") || fail "man does not find $page"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$path" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
echo "installed: --version, desktop entry and manual pages are clean"

dpkg_run -r trevana || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
installed=""
status=$(dpkg-query -W -f='${Status}' trevana 2>/dev/null)
case "$status" in *"not-installed"*|"") ;; *) fail "after dpkg -r the package is '$status'" ;; esac
for f in /usr/bin/trevana /usr/bin/trevana-drive /usr/share/applications/trevana.desktop \
         /usr/share/doc/trevana; do
  [ -e "$f" ] && fail "$f is left after dpkg -r"
done
echo "removed cleanly"
echo "PASS"
