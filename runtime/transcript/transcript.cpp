// The transcript writer (see transcript.h): the screen layer's row watcher, the park hook, the
// text file and the diagram pictures.
#include "transcript/transcript.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "ground/ground.h"
#include "platform/png_file.h"
#include "screen/code_page.h"
#include "screen/screen.h"
#include "screen/text_watch.h"

namespace runtime {

namespace {

// What the transcript knows of one text row of the recorded page.
struct RowRecord {
  bool written = false;  // the row's text went to the file since the row was last cleared
  std::string text;      // the text written
};

// The transcript's state; program thread only (and start-up before the threads).
struct TranscriptState {
  FILE* file = nullptr;               // the open transcript, or null
  std::string path;                   // its absolute path (the diagram names derive from it)
  int32_t diagrams = 0;               // diagram pictures written so far
  const ScreenImage* page = nullptr;  // the page the records describe
  int32_t rows = 0;                   // its text rows when the records were made
  std::vector<RowRecord> records;     // one per text row
};
TranscriptState transcript;

void WriteLine(const std::string& text) {
  if (transcript.file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), transcript.file);
  std::fputc('\n', transcript.file);
  std::fflush(transcript.file);
}

// Only the page the user sees is recorded (not INPUT's work images or hidden pages).
bool Recorded(const ScreenImage* page) {
  if (transcript.file == nullptr || page == nullptr || (page->flags & ScreenPage) == 0)
    return false;
  if (page != displayPage.image.load(std::memory_order_relaxed)) return false;
  const int32_t rows = TextRows(page);
  if (page != transcript.page || rows != transcript.rows) {
    transcript.page = page;
    transcript.rows = rows;
    transcript.records.assign(static_cast<size_t>(rows > 0 ? rows : 0), RowRecord{});
  }
  return true;
}

// Writes a row unless it was written already as it stands. With skipBlank (the row is final
// without the cursor leaving it) a blank row is no line and is skipped.
void WriteRow(const ScreenImage* page, int32_t row, bool skipBlank) {
  if (row < 1 || row > transcript.rows) return;
  RowRecord& record = transcript.records[row - 1];
  std::string text = TranscriptRowText(page, row);
  if (skipBlank && text.empty()) return;
  if (record.written && record.text == text) return;
  WriteLine(text);
  record.written = true;
  record.text = std::move(text);
}

void WriteDiagram(const ScreenImage* page) {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!PagePicture(page, &width, &height, &pixels)) return;
  ++transcript.diagrams;
  const std::string name = DiagramFileName(transcript.path, transcript.diagrams);
  if (!WritePngFile(name.c_str(), width, height, pixels.data())) {
    std::fprintf(stderr, "trevana: cannot write %s\n", name.c_str());
  }
}

// Rows top..bottom are final: pending ones are written, in row order; a graphics picture that
// is about to go away as a whole is saved.
void FinishRows(const ScreenImage* page, int32_t top, int32_t bottom, bool wholePage) {
  for (int32_t row = top; row <= bottom; ++row) WriteRow(page, row, true);
  if (wholePage && PageShowsGraphics(page)) WriteDiagram(page);
}

// ---- The screen layer's watcher --------------------------------------------------------------

void OnRowLeft(const ScreenImage* page, int32_t row) {
  if (!Recorded(page)) return;
  WriteRow(page, row, false);
}

void OnRowsScrolling(const ScreenImage* page, int32_t top, int32_t bottom) {
  if (!Recorded(page) || top < 1 || bottom > transcript.rows || top > bottom) return;
  WriteRow(page, top, true);
  for (int32_t row = top; row < bottom; ++row) {
    transcript.records[row - 1] = std::move(transcript.records[row]);
  }
  transcript.records[bottom - 1] = RowRecord{};
}

void OnRowsClearing(const ScreenImage* page, int32_t top, int32_t bottom) {
  if (!Recorded(page)) return;
  if (top < 1) top = 1;
  if (bottom > transcript.rows) bottom = transcript.rows;
  FinishRows(page, top, bottom, top == 1 && bottom == transcript.rows);
  for (int32_t row = top; row <= bottom; ++row) transcript.records[row - 1] = RowRecord{};
}

// The program is ending: what the screen shows now is the last of the record.
void OnProgramPark() {
  const ScreenImage* page = displayPage.image.load(std::memory_order_relaxed);
  if (!Recorded(page)) return;
  FinishRows(page, 1, transcript.rows, true);
  std::fflush(transcript.file);
}

}  // namespace

bool StartTranscript(const std::string& path, std::string* error) {
  std::string absolute = path;
  if (absolute.empty()) {
    *error = "no transcript file named";
    return false;
  }
  if (absolute[0] != '/') {
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr) {
      *error = "cannot find the current folder for " + path;
      return false;
    }
    absolute = std::string(folder) + "/" + path;
  }
  FILE* file = std::fopen(absolute.c_str(), "w");
  if (file == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  transcript.file = file;
  transcript.path = absolute;
  transcript.diagrams = 0;
  transcript.page = nullptr;
  transcript.rows = 0;
  transcript.records.clear();
  textRowWatch.rowLeft = OnRowLeft;
  textRowWatch.rowsScrolling = OnRowsScrolling;
  textRowWatch.rowsClearing = OnRowsClearing;
  programParkHook = OnProgramPark;
  return true;
}

void StopTranscript() {
  if (transcript.file == nullptr) return;
  OnProgramPark();
  textRowWatch = TextRowWatch{};
  programParkHook = nullptr;
  std::fclose(transcript.file);
  transcript.file = nullptr;
  transcript.page = nullptr;
  transcript.records.clear();
}

// ---- Pure parts ----------------------------------------------------------------------------

std::string TranscriptRowText(const ScreenImage* page, int32_t row) {
  std::string text;
  if (page == nullptr) return text;
  const int32_t cols = TextColumns(page);
  std::vector<uint8_t> codes;
  codes.reserve(static_cast<size_t>(cols > 0 ? cols : 0));
  for (int32_t col = 1; col <= cols; ++col) {
    codes.push_back(static_cast<uint8_t>(ReadCharAt(page, col, row)));
  }
  // An empty cell (0) looks like a space.
  while (!codes.empty() && (codes.back() == ' ' || codes.back() == 0)) codes.pop_back();
  for (uint8_t code : codes) AppendCp437(&text, code);
  return text;
}

bool PageShowsGraphics(const ScreenImage* page) {
  if (page == nullptr || page->isText != 0 || page->pixels == nullptr) return false;
  const int32_t cellWidth = CellWidth(page->font);
  const int32_t cellHeight = CellHeight(page->font);
  const int32_t cols = TextColumns(page);
  const int32_t rows = TextRows(page);
  // Pixels outside the text grid (a page that is not a whole number of cells) are pictures.
  for (int32_t y = 0; y < page->height; ++y) {
    for (int32_t x = y < rows * cellHeight ? cols * cellWidth : 0; x < page->width; ++x) {
      if (GetPixel(page, x, y) != 0) return true;
    }
  }
  for (int32_t row = 1; row <= rows; ++row) {
    for (int32_t col = 1; col <= cols; ++col) {
      bool lit = false;
      const int32_t x0 = (col - 1) * cellWidth;
      const int32_t y0 = (row - 1) * cellHeight;
      for (int32_t y = y0; y < y0 + cellHeight && !lit; ++y) {
        for (int32_t x = x0; x < x0 + cellWidth; ++x) {
          if (GetPixel(page, x, y) != 0) {
            lit = true;
            break;
          }
        }
      }
      // A lit cell that reads back as a blank matches no character of the font.
      if (lit && ReadCharAt(page, col, row) == ' ') return true;
    }
  }
  return false;
}

std::string DiagramFileName(const std::string& transcriptPath, int32_t n) {
  return transcriptPath + "-diagram-" + std::to_string(n) + ".png";
}

bool PagePicture(const ScreenImage* page, int32_t* width, int32_t* height,
                 std::vector<uint32_t>* pixels) {
  if (page == nullptr || page->isText != 0 || page->pixels == nullptr || page->width == 0 ||
      page->height == 0) {
    return false;
  }
  const size_t count = static_cast<size_t>(page->width) * page->height;
  pixels->resize(count);
  if (page->bytesPerPixel == 4) {
    const auto* words = reinterpret_cast<const uint32_t*>(page->pixels);
    for (size_t i = 0; i < count; ++i) (*pixels)[i] = words[i];
  } else {
    for (size_t i = 0; i < count; ++i) (*pixels)[i] = page->palette[page->pixels[i]];
  }
  *width = page->width;
  *height = page->height;
  return true;
}

}  // namespace runtime
