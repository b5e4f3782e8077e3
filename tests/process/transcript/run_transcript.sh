#!/bin/sh
# Runs one driver script against the analysis program with --transcript in a scratch folder,
# expects exit code 0 and then runs NAME.check WORK HERE (the transcript is WORK/session.txt,
# its diagrams WORK/session.txt-diagram-N.png, the driver's printed output WORK/output.txt).
# usage: run_transcript.sh PROGRAM SCRIPT
program=$1; script=$2
here=$(cd "$(dirname "$script")" && pwd)
name=$(basename "$script" .drive)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$program" --transcript session.txt --timeout 30 "$here/$name.drive" > output.txt 2> errors.txt
code=$?
if [ "$code" -ne 0 ]; then
  echo "exit code $code, expected 0" >&2
  cat errors.txt output.txt >&2
  exit 1
fi
"$here/$name.check" "$work" "$here" || { echo "$name.check failed" >&2; exit 1; }
