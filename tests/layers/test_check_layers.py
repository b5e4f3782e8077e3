#!/usr/bin/env python3
# Tests of tools/check_layers.py on small trees built in a temporary folder: a tree in the layer
# order passes, and each kind of include against the order fails, naming the file and the line.
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                      "check_layers.py")

# A tree that keeps the order, with each way of writing an include the build accepts: relative
# to runtime/, to tools/, to the repo root and to the file's own folder; a generated file that
# is not in the tree; X11 and GL headers where they belong.
CLEAN_TREE = {
    "runtime/platform/platform.h": "#include <X11/Xlib.h>\n",
    "runtime/ground/ground.h": '#include "platform/platform.h"\n',
    "runtime/ground/errors.cpp": '#include "ground/ground.h"\n#include "ground_internal.h"\n',
    "runtime/ground/ground_internal.h": "#include <atomic>\n",
    "runtime/values/values.h": '#include "ground/ground.h"\n',
    "runtime/screen/screen.h": '#include "values/values.h"\n',
    "runtime/screen/glyphs_tables.cpp": '#include "screen/screen.h"\n#include "glyph_data.inc"\n',
    "runtime/display/display.h": '#include "screen/screen.h"\n',
    "runtime/host/host.h": '#include "values/values.h"\n',
    "runtime/window/window.h": ('#include "display/display.h"\n#include "host/host.h"\n'
                                "#include <GL/freeglut.h>\n"),
    "runtime/lifecycle/startup.cpp": ('#include "window/window.h"\n'
                                      '#include "runtime/host/host.h"\n'),
    "app/program.h": '#include "lifecycle/lifecycle.h"\n#include "screen/screen.h"\n',
    "app/main.cpp": '#include "program.h"\n#include "app/program.h"\n',
    "runtime/lifecycle/lifecycle.h": "#pragma once\n",
    "tools/driver/driver.h": '#include "app/program.h"\n#include <X11/Xlib.h>\n',
    "tools/driver/window_headless.cpp": ('#include "driver/driver.h"\n'
                                         '#include "window/window.h"\n'),
    "tools/fontgen/fontgen.cpp": ('#include "tools/driver/driver.h"\n'
                                  '  std::fprintf(out, "#include \\"app/program.h\\"\\n");\n'),
    # Not scanned: the tests, and build folders anywhere.
    "tests/unit/screen_test.cpp": '#include "app/program.h"\n#include <X11/Xlib.h>\n',
    "tools/build/generated/x.cpp": '#include <X11/Xlib.h>\n',
    "app/build-asan/y.cpp": '#include <GL/gl.h>\n',
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.make_tree()

    def make_tree(self):
        self.repo = tempfile.mkdtemp(prefix="layers_")
        self.addCleanup(shutil.rmtree, self.repo)
        for path, text in CLEAN_TREE.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.repo, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def run_check(self, *args):
        result = subprocess.run([sys.executable, SCRIPT] + list(args or [self.repo]),
                                capture_output=True, text=True, timeout=30)
        return result.returncode, result.stdout

    def test_clean_tree_passes_with_a_summary(self):
        code, out = self.run_check()
        self.assertEqual(0, code, out)
        # 17 scanned files (tests/ and build folders left out); the fprintf line is no include.
        self.assertEqual("layers: 17 files, 25 includes, order kept\n", out)

    def test_each_back_edge_fails_naming_file_and_line(self):
        # (file, its text, the fault line expected)
        cases = [
            ("runtime/values/arrays.cpp", '#include <cstdint>\n#include "screen/screen.h"\n',
             "runtime/values/arrays.cpp:2: runtime/values may not include runtime/screen/screen.h"
             " (runtime/screen is rank 3, above runtime/values at rank 2)"),
            ("runtime/values/string_store.cpp", '#include "../display/display.h"\n',
             "runtime/values/string_store.cpp:1: runtime/values may not include"
             " runtime/display/display.h (runtime/display is rank 4, above runtime/values at"
             " rank 2)"),
            ("runtime/display/frames.cpp", '#include "host/host.h"\n',
             "runtime/display/frames.cpp:1: runtime/display may not include runtime/host/host.h"
             " (runtime/display and runtime/host are peers at rank 4)"),
            ("runtime/host/files.cpp", '\n#include "display/display.h"\n',
             "runtime/host/files.cpp:2: runtime/host may not include runtime/display/display.h"
             " (runtime/host and runtime/display are peers at rank 4)"),
            ("runtime/screen/text.cpp", '#include "tools/driver/driver.h"\n',
             "runtime/screen/text.cpp:1: runtime/screen may not include tools/driver/driver.h"
             " (the runtime never includes app/ or tools/)"),
            ("runtime/window/glut.cpp", '#include "driver/driver.h"\n',
             "runtime/window/glut.cpp:1: runtime/window may not include tools/driver/driver.h"
             " (the runtime never includes app/ or tools/)"),
            ("runtime/ground/flags.cpp", '#include "ground/ground.h"\n#include "app/program.h"\n',
             "runtime/ground/flags.cpp:2: runtime/ground may not include app/program.h"
             " (the runtime never includes app/ or tools/)"),
            ("runtime/lifecycle/end.cpp", '#include "tools/driver/driver.h"\n',
             "runtime/lifecycle/end.cpp:1: runtime/lifecycle may not include"
             " tools/driver/driver.h (the runtime never includes app/ or tools/)"),
            ("app/diagram.cpp", '#include "driver/driver.h"\n',
             "app/diagram.cpp:1: app may not include tools/driver/driver.h"
             " (tools is rank 8, above app at rank 7)"),
            ("runtime/screen/glyphs.cpp", '#include "screen/screen.h"\n#include <X11/Xlib.h>\n',
             "runtime/screen/glyphs.cpp:2: runtime/screen may not include <X11/Xlib.h>"
             " (X11 and GL headers belong to runtime/platform, runtime/window, tools/driver)"),
            ("app/diagram.cpp", "#include <GL/glu.h>\n",
             "app/diagram.cpp:1: app may not include <GL/glu.h>"
             " (X11 and GL headers belong to runtime/platform, runtime/window, tools/driver)"),
            ("tools/fontgen/render.cpp", "# include <GL/glut.h>\n",
             "tools/fontgen/render.cpp:1: tools/fontgen may not include <GL/glut.h>"
             " (X11 and GL headers belong to runtime/platform, runtime/window, tools/driver)"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, expected=expected):
                self.make_tree()
                self.write(path, text)
                code, out = self.run_check()
                self.assertEqual(1, code, out)
                lines = out.splitlines()
                self.assertEqual([expected], lines[:-1])
                self.assertRegex(lines[-1], r"^layers: 1 faults against the order \(\d+ files")

    def test_a_runtime_folder_without_a_place_fails(self):
        self.write("runtime/core/core.h", '#include "values/values.h"\n')
        self.write("runtime/core/startup.cpp", '#include "core/core.h"\n')
        self.write("runtime/screen/modes.cpp", '#include <cmath>\n#include "core/core.h"\n')
        self.write("runtime/stray.h", "#pragma once\n")
        code, out = self.run_check()
        self.assertEqual(1, code, out)
        self.assertEqual([
            "runtime/core/core.h:1: runtime/core has no place in the layer order"
            " (add it to LAYERS in check_layers.py)",
            "runtime/screen/modes.cpp:2: runtime/screen may not include runtime/core/core.h"
            " (runtime/core has no place in the layer order)",
            "runtime/stray.h:1: runtime has no place in the layer order"
            " (add it to LAYERS in check_layers.py)",
        ], out.splitlines()[:-1])

    def test_includes_in_comments_are_not_read(self):
        self.write("runtime/values/val.cpp",
                   '/* Was:\n#include "screen/screen.h"\n*/\n'
                   '// #include "display/display.h"\n'
                   'const char* k = "/*";\n#include "window/window.h"\n')
        code, out = self.run_check()
        self.assertEqual(1, code, out)
        self.assertEqual(["runtime/values/val.cpp:6: runtime/values may not include"
                          " runtime/window/window.h (runtime/window is rank 5, above"
                          " runtime/values at rank 2)"], out.splitlines()[:-1])

    def test_print_order_lists_the_layers_bottom_first(self):
        code, out = self.run_check("--print-order")
        self.assertEqual(0, code)
        lines = out.splitlines()
        self.assertEqual("rank 0: runtime/platform", lines[0])
        self.assertIn("rank 4: runtime/display, runtime/host   (peers)", lines)
        self.assertEqual("rank 8: tools", lines[8])

    def test_a_folder_that_is_not_a_repo_is_a_usage_error(self):
        code, _ = self.run_check(os.path.join(self.repo, "app"))
        self.assertEqual(2, code)


if __name__ == "__main__":
    unittest.main()
