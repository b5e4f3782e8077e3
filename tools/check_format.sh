#!/bin/bash
# Checks that every C++ source of the repo is formatted by the repo's .clang-format.
# usage: check_format.sh [--fix] [REPO]   (REPO: default the repo holding this script)
# Without --fix: exits 1 naming the files clang-format would change, 0 when all are formatted,
# 77 (a skip for ctest) when clang-format is not installed. With --fix: formats them in place.
# The files: the tracked .h .hpp .cpp .cc .inc files under runtime/ app/ tools/ tests/ (every such
# file under those folders when REPO is not a git checkout), never build or generated folders.
set -u

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
repo=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$repo" || exit 2

# Debian's clang-format 14 is the formatter the tree is kept in; CLANG_FORMAT picks another.
formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
      formatter=$candidate
      break
    fi
  done
fi
if [ -z "$formatter" ] || ! command -v "$formatter" >/dev/null 2>&1; then
  echo "format: clang-format is not installed (Debian package clang-format); check skipped"
  exit 77
fi

folders="runtime app tools tests"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- $folders)
else
  mapfile -d '' files < <(find $folders -type f -print0 2>/dev/null)
fi

sources=()
for f in "${files[@]}"; do
  case "$f" in
    */build*/* | build*/* | */generated/*) continue ;;
    *.h | *.hpp | *.cpp | *.cc | *.inc) [ -f "$f" ] && sources+=("$f") ;;
  esac
done

if [ "$fix" = 1 ]; then
  [ ${#sources[@]} -gt 0 ] && "$formatter" --style=file -i "${sources[@]}"
  echo "format: ${#sources[@]} files formatted by $("$formatter" --version | sed 's/.*version //')"
  exit 0
fi

[ ${#sources[@]} -eq 0 ] && { echo "format: no C++ files found"; exit 0; }
# One run over every file; its messages name each file it would change.
report=$("$formatter" --style=file --dry-run -Werror "${sources[@]}" 2>&1)
status=$?
mapfile -t unformatted < <(printf '%s\n' "$report" |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ $status -ne 0 ] && [ ${#unformatted[@]} -eq 0 ]; then
  printf '%s\n' "$report" | head -20
  echo "format: $formatter failed"
  exit 1
fi

if [ ${#unformatted[@]} -gt 0 ]; then
  printf '%s: not formatted by .clang-format\n' "${unformatted[@]}"
  echo "format: ${#unformatted[@]} of ${#sources[@]} files not formatted" \
    "(\`make format\` formats them)"
  exit 1
fi
echo "format: ${#sources[@]} files formatted"
