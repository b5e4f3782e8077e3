#!/bin/sh
# Runs one driver script against a program and checks the exit code.
# usage: run_drive.sh PROGRAM SCRIPT EXPECTED_EXIT
program=$1; script=$2; expected=${3:-0}
"$program" --timeout 15 "$script"
code=$?
if [ "$code" -ne "$expected" ]; then
  echo "exit code $code, expected $expected" >&2
  exit 1
fi
exit 0
