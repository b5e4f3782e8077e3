// Internals of the frame builder that its files and its tests share. Other layers use
// display.h and input.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "display/display.h"

namespace runtime {

// ============================================================================================
// Frame builder internals (frames*.cpp and their tests)
// ============================================================================================

// What a text frame's pixel block shows, kept with the block so that a recycled block can be
// brought up to date by repainting only the cells that differ (instead of copying the newest
// frame's whole picture first).
struct TextBlockRecord {
  uint8_t* cells = nullptr;  // the cells painted into the block (cols x rows x 2 bytes)
  int32_t cellBytes = 0;     // size of cells
  int32_t font = -1;         // font of the frame
  uint32_t epoch = 0;        // builder epoch (palette and layout) the block was painted in
  int32_t blink = 0;         // blink phase the block was painted in
  int32_t cursorCol = -1;    // cell holding a painted cursor, -1 when none
  int32_t cursorRow = -1;
  bool valid = false;  // the block holds a text frame described by this record
};

// What the builder remembers of the previous frame. Only the builder's thread touches it.
struct FrameBuilderState {
  uint8_t* previousCells = nullptr;    // cells the last text frame was made from
  int32_t previousCellsSize = 1;       // byte size of that copy (width x height x 2)
  uint32_t previousPalette[256] = {};  // palette of the last text frame
  int32_t previousCursorCol = -1;      // 0-based cell where the cursor was drawn
  int32_t previousCursorRow = -1;
  int32_t previousCursorLook = -1;                  // visible, start and stop packed; -1 none yet
  int32_t previousTextBlink = 0;                    // text-blink phase of the last text frame
  int32_t previousCursorBlink = 0;                  // cursor-blink phase of the last text frame
  uint8_t* previousPixels = nullptr;                // palette indices of the last graphics frame
  int64_t previousPixelsSize = 1;                   // byte size of that copy
  uint32_t previousGraphicsPalette[256] = {};       // palette entries used for it
  uint32_t textEpoch = 1;                           // advances whenever text frames start afresh
  TextBlockRecord textBlocks[kFrameRingSlots + 1];  // by slot, moving with recycled blocks
};
extern FrameBuilderState frameBuilder;

bool RingIsFull();
// Takes the successor of newestSlot for a width x height frame (recycling the oldest seen
// block of the same size, with its text record); ends the process with status 9090 if the
// slot still holds pixels.
FrameSlot* TakeFrameSlot(int32_t width, int32_t height);
// Publishes a completed frame: previousFrameValid, newestSlot (release), oldestSlot.
void PublishFrame(FrameSlot* slot);
void BuildTextFrame(const ScreenImage* page, FrameSize size);
void BuildPaletteFrame(const ScreenImage* page, FrameSize size);
void BuildTrueColourFrame(const ScreenImage* page, FrameSize size);
void ForgetPreviousFrame();
// Converts count palette indices through palette into 32-bit pixels.
void ConvertPaletteIndices(const uint8_t* indices, int64_t count, const uint32_t* palette,
                           uint32_t* out);
// Paints one text cell (character, attribute) into a frame of frameWidth pixels a row.
void PaintTextCell(uint32_t* frame, int32_t frameWidth, int32_t col, int32_t row, uint8_t code,
                   uint8_t attribute, const uint32_t* palette, int32_t font, int32_t blinkPhase);

}  // namespace runtime
