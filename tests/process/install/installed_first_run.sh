#!/bin/sh
# make install into a scratch DESTDIR: the installed trevana-drive runs the first-run script
# from there alone (no reference to the build folder), both programs answer --help and
# --version without a display, the transcript option's errors, the desktop entry validates and
# both manual pages render without a warning.
# usage: installed_first_run.sh BUILD_DIR
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr > "$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "cmake --install failed"; }
bin="$work/root/usr/bin"
for f in bin/trevana bin/trevana-drive share/applications/trevana.desktop \
         share/icons/hicolor/scalable/apps/trevana.svg share/man/man1/trevana.1.gz \
         share/man/man1/trevana-drive.1.gz share/doc/trevana/README.md; do
  [ -f "$work/root/usr/$f" ] || fail "not installed: /usr/$f"
done
for program in trevana trevana-drive; do
  if readelf -d "$bin/$program" | grep -q "$build"; then fail "$program refers to the build folder"; fi
done

# The first run, from a folder of its own, with a copy of the script.
mkdir "$work/run"
cp "$source/tests/process/app/first_run.drive" "$work/run/"
( cd "$work/run" && "$bin/trevana-drive" --timeout 30 first_run.drive > output.txt 2> errors.txt )
code=$?
[ "$code" -eq 0 ] || { cat "$work/run/errors.txt"; fail "the installed trevana-drive exited $code"; }
diff -u "$source/tests/process/app/first_run.out" "$work/run/output.txt" \
  || fail "the installed first run differs from first_run.out"
echo "installed trevana-drive ran the first-run script"

# Options: no window is opened, so no display is needed.
for program in trevana trevana-drive; do
  out=$(env -u DISPLAY "$bin/$program" --version) || fail "$program --version failed"
  [ "$out" = "$program 1.0.0" ] || fail "$program --version printed '$out'"
  env -u DISPLAY "$bin/$program" --help > "$work/help.txt" || fail "$program --help failed"
  grep -q -- "--transcript FILE" "$work/help.txt" || fail "$program --help does not name --transcript"
done
env -u DISPLAY "$bin/trevana" --transcript > /dev/null 2>&1
[ $? -eq 2 ] || fail "trevana --transcript without a file should exit 2"
env -u DISPLAY "$bin/trevana" --transcript /nonexistent-folder/t.txt > /dev/null 2>&1
[ $? -eq 1 ] || fail "trevana with an unwritable transcript should exit 1"
env -u DISPLAY "$bin/trevana-drive" --transcript /nonexistent-folder/t.txt x.drive > /dev/null 2>&1
[ $? -eq 2 ] || fail "trevana-drive with an unwritable transcript should exit 2"
echo "options answer without a window"

out=$(desktop-file-validate "$work/root/usr/share/applications/trevana.desktop" 2>&1) \
  || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for page in trevana trevana-drive; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
    "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 > "$work/$page.txt")
  [ -z "$warnings" ] || fail "man $page: $warnings"
  grep -q "EXIT STATUS" "$work/$page.txt" || fail "man $page has no EXIT STATUS section"
done
echo "desktop entry and manual pages are clean"
echo "PASS"
