// The transcript: a record of the analysis as the user saw it. Every line the program shows on
// its text screen goes to a UTF-8 text file, in the order it was shown, and each graphics
// picture (the influence-line diagram) that leaves the screen goes to a PNG file beside it.
//
// How the pieces meet: the program's entry (trevana, trevana-drive) calls StartTranscript
// before RuntimeMain. It opens the file and fills the screen layer's TextRowWatch and the
// ground's programParkHook; from then on, on the program thread:
// - a row is written when it is final: when the cursor leaves it (a line end or a wrap), when
//   it scrolls away, when the page is cleared or rebuilt, and when the program ends (the park);
// - a row is read from the displayed page itself at that moment, so a keystroke that INPUT
//   refused and took back never appears, and a row overwritten by LOCATE and PRINT appears as
//   it was finally shown; a row that was written and is left again unchanged is not repeated;
// - blank rows count as lines only when the cursor leaves them (PRINT with no items);
// - before a graphics page that shows more than text is cleared, rebuilt or left at the end,
//   it is written as FILE-diagram-N.png (N = 1, 2, ...), pixel for pixel as the window shows it.
// The file is flushed after every line. Only the displayed page of the screen is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace runtime {

struct ScreenImage;

// Opens (truncates) the transcript file and starts recording. Call once, before RuntimeMain
// (the runtime changes the current directory; the path is made absolute here). False with a
// message when the file cannot be written.
bool StartTranscript(const std::string& path, std::string* error);

// Writes the rows still pending and closes the file; the watchers stop (tests).
void StopTranscript();

// ---- Pure parts (exposed for tests) -----------------------------------------------------------

// The text of one row of a page as shown, in UTF-8, trailing blanks removed.
std::string TranscriptRowText(const ScreenImage* page, int32_t row);
// True when a graphics page shows pixels that are not characters of its font.
bool PageShowsGraphics(const ScreenImage* page);
// The file of the n-th diagram of a transcript: "FILE-diagram-n.png".
std::string DiagramFileName(const std::string& transcriptPath, int32_t n);
// The picture of a page as the window shows it (0xAARRGGBB, width x height); false for text
// pages and images without pixels.
bool PagePicture(const ScreenImage* page, int32_t* width, int32_t* height,
                 std::vector<uint32_t>* pixels);

}  // namespace runtime
