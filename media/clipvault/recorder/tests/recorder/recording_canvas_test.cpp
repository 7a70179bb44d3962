#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "recorder/recording_canvas.h"

namespace clipvault {
namespace {

using Bgr = std::array<int, 3>;

// A frame of RGB 5-5-5 pixels, low byte first, all of one value.
std::vector<BYTE> Frame(int width, int height, unsigned value) {
  std::vector<BYTE> frame(std::size_t(width) * std::size_t(height) * 2);
  for (std::size_t i = 0; i < frame.size(); i += 2) {
    frame[i] = BYTE(value & 0xFF);
    frame[i + 1] = BYTE(value >> 8);
  }
  return frame;
}

// The ready picture's pixel at (x, y) counted from the top, as blue, green, red.
Bgr At(const RecordingCanvas& canvas, int x, int y) {
  const std::vector<BYTE>& picture = canvas.Ready();
  const std::size_t at = (std::size_t(RecordingCanvas::kHeight - 1 - y) * RecordingCanvas::kWidth + std::size_t(x)) * 3;
  return {picture[at], picture[at + 1], picture[at + 2]};
}

void Draw(RecordingCanvas& canvas, int width, int height, unsigned value) {
  const std::vector<BYTE> frame = Frame(width, height, value);
  canvas.Draw(width, height, frame.data(), frame.size());
}

TEST(RecordingCanvas, FivesBitsOfEachColourBecomeTheTopOfAByte) {
  const struct {
    unsigned value;
    Bgr bgr;
  } cases[] = {
      {0x0000, {0, 0, 0}}, {0x001F, {0xF8, 0, 0}},       {0x03E0, {0, 0xF8, 0}},       {0x7C00, {0, 0, 0xF8}},
      {0x8000, {0, 0, 0}}, {0x7FFF, {0xF8, 0xF8, 0xF8}}, {0x4210, {0x80, 0x80, 0x80}},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    canvas.Allocate();
    Draw(canvas, 504, 376, c.value);
    EXPECT_EQ(At(canvas, 0, 0), c.bgr) << std::hex << c.value;
    EXPECT_EQ(At(canvas, 503, 375), c.bgr) << std::hex << c.value;
  }
}

TEST(RecordingCanvas, ASmallFrameSitsCentredWithABlackMarginAndRowsAreStoredBottomUp) {
  RecordingCanvas canvas;
  canvas.Allocate();
  Draw(canvas, 504, 376, 0x7FFF);
  // 394x248 after 504x376: both sides differ, so the larger picture leaves nothing behind.
  std::vector<BYTE> frame = Frame(394, 248, 0x7C00);
  frame[0] = 0x1F, frame[1] = 0x00;  // the first pixel blue, at the frame's top left
  canvas.Draw(394, 248, frame.data(), frame.size());

  const Bgr black{0, 0, 0}, red{0, 0, 0xF8}, blue{0xF8, 0, 0};
  EXPECT_EQ(At(canvas, 55, 64), blue);
  const struct {
    int x, y;
    Bgr bgr;
  } points[] = {
      {54, 64, black}, {56, 64, red},     {448, 64, red}, {449, 64, black},  {55, 63, black},
      {448, 311, red}, {448, 312, black}, {0, 0, black},  {503, 375, black},
  };
  for (const auto& p : points) EXPECT_EQ(At(canvas, p.x, p.y), p.bgr) << p.x << ',' << p.y;
  // Rows are stored bottom-up: the frame's top row lies in the picture's row 375 - 64.
  EXPECT_EQ(canvas.Ready()[(std::size_t(375 - 64) * 504 + 55) * 3], 0xF8);
}

TEST(RecordingCanvas, OnlyAChangeOfBothSidesClearsThePicture) {
  RecordingCanvas canvas;
  canvas.Allocate();
  Draw(canvas, 504, 376, 0x7FFF);
  Draw(canvas, 394, 376, 0x001F);  // same height: what lies outside stays
  EXPECT_EQ(At(canvas, 10, 10), (Bgr{0xF8, 0xF8, 0xF8}));
  EXPECT_EQ(At(canvas, 100, 10), (Bgr{0xF8, 0, 0}));
}

TEST(RecordingCanvas, DrawingStopsAtTheFirstPixelBeyondTheBytesGiven) {
  RecordingCanvas canvas;
  canvas.Allocate();
  const std::vector<BYTE> frame = Frame(504, 376, 0x7FFF);
  canvas.Draw(504, 376, frame.data(), 5);  // two whole pixels and half a third
  EXPECT_EQ(At(canvas, 1, 0), (Bgr{0xF8, 0xF8, 0xF8}));
  EXPECT_EQ(At(canvas, 2, 0), (Bgr{0, 0, 0}));
}

TEST(RecordingCanvas, TheReadyPictureIsTheLatestWholeOneAndNothingIsDrawnWhileFreed) {
  RecordingCanvas canvas;
  EXPECT_TRUE(canvas.Ready().empty());
  Draw(canvas, 504, 376, 0x7FFF);
  EXPECT_TRUE(canvas.Ready().empty());
  canvas.Allocate();
  const BYTE* first = canvas.Ready().data();
  Draw(canvas, 504, 376, 0x7C00);
  const BYTE* second = canvas.Ready().data();
  EXPECT_NE(first, second);
  EXPECT_EQ(At(canvas, 0, 0), (Bgr{0, 0, 0xF8}));
  Draw(canvas, 504, 376, 0x001F);
  EXPECT_EQ(canvas.Ready().data(), first);
  EXPECT_EQ(At(canvas, 0, 0), (Bgr{0xF8, 0, 0}));
  canvas.Free();
  EXPECT_FALSE(canvas.Allocated());
}

}  // namespace
}  // namespace clipvault
