#!/usr/bin/env python3
"""Keeps the includes of runtime/, app/ and tools/ in the layer order below.

A file may include files of its own folder and of folders of a lower rank; never a folder of a
higher rank, nor a peer (another folder of the same rank). Nothing under runtime/ includes app/
or tools/, every folder under runtime/ has a place in the order, and only the window layers and
the platform include X11 or OpenGL headers.

usage: check_layers.py [REPO]   check REPO (default: the repo holding this script)
       check_layers.py --print-order
Prints `path:line: <folder> may not include <target> (<reason>)` for each include against the
order and exits 1; exits 0 with a one-line summary when the order is kept.
"""

import os
import re
import sys

# The layer order, bottom first: one line a layer; folders on one line are peers. A file
# belongs to the longest folder of this table that holds it (tools/driver belongs to tools).
LAYERS = [
    ["runtime/platform"],
    ["runtime/ground"],
    ["runtime/values"],
    ["runtime/screen"],
    ["runtime/display", "runtime/host"],
    ["runtime/window", "runtime/transcript"],
    ["runtime/lifecycle"],
    ["app"],
    ["tools"],  # tools/driver (with the headless window layer), tools/fontgen, ...
]

# The only folders that may include X11, GL, GLU or GLUT headers.
WINDOW_SYSTEM_FOLDERS = ["runtime/platform", "runtime/window", "tools/driver"]
WINDOW_SYSTEM_HEADER = re.compile(r"^(X11|GL)/")

# Where a quoted include is looked for, after the including file's own folder (as the compiler
# looks, with the include folders the build gives).
INCLUDE_ROOTS = ["runtime", "tools", "."]

SCANNED_ROOTS = ["runtime", "app", "tools"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
STRING_LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')

RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}


def layer_of(folder):
    """The table folder that holds `folder` (a path relative to the repo), or None."""
    best = None
    for placed in RANK:
        if folder == placed or folder.startswith(placed + "/"):
            if best is None or len(placed) > len(best):
                best = placed
    return best


def under(folder, parent):
    return folder == parent or folder.startswith(parent + "/")


def is_build_folder(path, name):
    return (name.startswith(".") or name.startswith("build")
            or os.path.exists(os.path.join(path, "CMakeCache.txt")))


def source_files(repo):
    """Every C/C++ file under the scanned roots, as paths relative to the repo, sorted."""
    found = []
    for root in SCANNED_ROOTS:
        top = os.path.join(repo, root)
        if not os.path.isdir(top):
            continue
        for path, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not is_build_folder(os.path.join(path, d), d))
            for name in files:
                if name.endswith(SOURCE_SUFFIXES):
                    found.append(os.path.relpath(os.path.join(path, name), repo))
    return sorted(found)


def includes_of(text):
    """(line number, '<' or '"', name) for each #include outside block comments."""
    result = []
    in_comment = False
    for number, line in enumerate(text.splitlines(), 1):
        if in_comment:
            end = line.find("*/")
            if end < 0:
                continue
            in_comment = False
            line = line[end + 2:]
        match = INCLUDE_LINE.match(line)
        if match:
            result.append((number, match.group(1), match.group(2)))
        # A block comment opened on this line (and not closed on it) hides the lines below.
        code = STRING_LITERAL.sub('""', line).split("//", 1)[0]
        while True:
            start = code.find("/*")
            if start < 0:
                break
            end = code.find("*/", start + 2)
            if end < 0:
                in_comment = True
                break
            code = code[end + 2:]
    return result


def resolve(repo, including_folder, name):
    """The repo-relative path a quoted include names, or None when no such file is in the tree
    (generated files such as glyph_data.inc live in the build folder)."""
    for base in [including_folder] + INCLUDE_ROOTS:
        candidate = os.path.normpath(os.path.join(base, name))
        if candidate.startswith(".."):
            continue
        if os.path.isfile(os.path.join(repo, candidate)):
            return candidate
    return None


def placement_fault(folder, target_folder):
    """Why a file in `folder` may not include a file in `target_folder`, or None."""
    if under(folder, "runtime") and (under(target_folder, "app") or under(target_folder, "tools")):
        return "the runtime never includes app/ or tools/"
    layer = layer_of(folder)
    target_layer = layer_of(target_folder)
    if target_layer is None:
        return "%s has no place in the layer order" % target_folder
    if layer == target_layer:
        return None
    if RANK[target_layer] > RANK[layer]:
        return "%s is rank %d, above %s at rank %d" % (
            target_layer, RANK[target_layer], layer, RANK[layer])
    if RANK[target_layer] == RANK[layer]:
        return "%s and %s are peers at rank %d" % (layer, target_layer, RANK[layer])
    return None


def check(repo):
    """(faults, file count, include count); faults are printable lines."""
    faults = []
    files = source_files(repo)
    include_count = 0
    unplaced_reported = set()  # a folder without a place is named once, at its first file
    for path in files:
        folder = os.path.dirname(path)
        placed = layer_of(folder) is not None
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if not placed and folder not in unplaced_reported:
            unplaced_reported.add(folder)
            faults.append("%s:1: %s has no place in the layer order (add it to LAYERS in %s)"
                          % (path, folder, os.path.basename(__file__)))
        for number, kind, name in includes_of(text):
            include_count += 1
            if kind == "<":
                if WINDOW_SYSTEM_HEADER.match(name) and not any(
                        under(folder, f) for f in WINDOW_SYSTEM_FOLDERS):
                    faults.append("%s:%d: %s may not include <%s> (X11 and GL headers belong to %s)"
                                  % (path, number, folder, name, ", ".join(WINDOW_SYSTEM_FOLDERS)))
                continue
            target = resolve(repo, folder, name)
            if target is None or not placed:
                continue
            reason = placement_fault(folder, os.path.dirname(target))
            if reason:
                faults.append("%s:%d: %s may not include %s (%s)" % (path, number, folder, target,
                                                                       reason))
    return faults, len(files), include_count


def print_order():
    for rank, layer in enumerate(LAYERS):
        peers = "   (peers)" if len(layer) > 1 else ""
        print("rank %d: %s%s" % (rank, ", ".join(layer), peers))
    print("X11/GL headers only in: %s" % ", ".join(WINDOW_SYSTEM_FOLDERS))


def main(argv):
    if "--print-order" in argv:
        print_order()
        return 0
    if len(argv) > 1 or any(a.startswith("-") for a in argv):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    repo = argv[0] if argv else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not os.path.isdir(os.path.join(repo, "runtime")):
        print("check_layers: %s has no runtime/ folder" % repo, file=sys.stderr)
        return 2
    faults, file_count, include_count = check(repo)
    for fault in faults:
        print(fault)
    if faults:
        print("layers: %d faults against the order (%d files, %d includes)"
              % (len(faults), file_count, include_count))
        return 1
    print("layers: %d files, %d includes, order kept" % (file_count, include_count))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
