#!/bin/sh
# Runs one driver script against the analysis program in a scratch folder and checks it:
# the exit code; the printed screens and dialogs against NAME.out when that file exists; and
# NAME.check (run in the scratch folder, for snapshots) when it exists.
# usage: run_app.sh PROGRAM SCRIPT [EXPECTED_EXIT]
# With TREVANA_UPDATE_EXPECTED=1 the printed output is written to NAME.out instead of compared.
program=$1; script=$2; expected=${3:-0}
here=$(cd "$(dirname "$script")" && pwd)
name=$(basename "$script" .drive)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$program" --timeout 30 "$here/$name.drive" > output.txt 2> errors.txt
code=$?
status=0
if [ "$code" -ne "$expected" ]; then
  echo "exit code $code, expected $expected" >&2
  cat errors.txt >&2
  status=1
fi
if [ -f "$here/$name.out" ] || [ -n "$TREVANA_UPDATE_EXPECTED" ]; then
  if [ -n "$TREVANA_UPDATE_EXPECTED" ]; then
    cp output.txt "$here/$name.out"
  elif ! diff -u "$here/$name.out" output.txt >&2; then
    echo "printed screens differ from $name.out" >&2
    status=1
  fi
fi
if [ -x "$here/$name.check" ]; then
  if ! "$here/$name.check" "$work" "$here"; then
    echo "$name.check failed" >&2
    status=1
  fi
fi
exit $status
