// A watcher of the text rows of pages: told when the cursor leaves a row, before rows scroll and
// before rows are cleared, so that a higher layer (the transcript) can read each row once it is
// final. The screen layer owns the record and only calls it; it never learns who watches.
//
// Invariant: the record is filled at most once, at start-up before the program thread starts,
// and never changed afterwards; the calls come from the program thread (the only thread that
// changes pages), with the page unchanged at the moment of the call.
#pragma once

#include <cstdint>

namespace runtime {

struct ScreenImage;

struct TextRowWatch {
  // NewLine is about to leave `row` of `page` (a line end or a wrap), before any scroll.
  void (*rowLeft)(const ScreenImage* page, int32_t row) = nullptr;
  // Rows top + 1 .. bottom of `page` are about to move up one row; row `top` goes away.
  void (*rowsScrolling)(const ScreenImage* page, int32_t top, int32_t bottom) = nullptr;
  // Rows top .. bottom of `page` are about to be cleared (CLS), or the whole page is about to
  // be freed (a screen rebuild).
  void (*rowsClearing)(const ScreenImage* page, int32_t top, int32_t bottom) = nullptr;
};

// All calls null: nobody watches (the normal case).
extern TextRowWatch textRowWatch;

}  // namespace runtime
