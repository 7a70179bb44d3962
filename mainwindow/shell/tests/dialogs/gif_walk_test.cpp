/*
 * Checks the walk over a GIF's blocks, which notes where each frame lies in the data, and the
 * cutting that turns one such frame into a GIF of its own. A frame is kept as byte offsets, so a
 * layout is of use only together with the data it was made from. The tests build their data block
 * by block, then shorten or alter it to see where the walk stops.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "gif_builder.h"
#include "widgets/gif_walk.h"

using gif_test::GifBuilder;
namespace gif = homedeck::gif;

namespace {

// Three frames behind looping and comment blocks: the first covers the screen, the second
// has a local colour table, the third has no graphic control extension.
GifBuilder ThreeFrames() {
  GifBuilder builder(8, 6);
  builder.loop().comment("made for tests");
  builder.frame({.left = 0, .top = 0, .width = 8, .height = 6, .colour = 1, .delay = 0, .disposal = 2});
  builder.frame(
      {.left = 2, .top = 1, .width = 3, .height = 2, .colour = 2, .delay = 5, .disposal = 3, .localTable = true});
  builder.frame({.left = 7, .top = 5, .width = 1, .height = 1, .colour = 3, .control = false});
  return builder;
}

TEST(GifWalkTest, FindsEachFramesPlaceDelayAndDisposal) {
  const QByteArray data = ThreeFrames().trailer();
  const std::optional<gif::Layout> layout = gif::Walk(data);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->width, 8);
  EXPECT_EQ(layout->height, 6);
  // 13 bytes of signature and screen fields, then a palette of 4 colours at 3 bytes each.
  EXPECT_EQ(layout->headerSize, 13u + 12u);
  ASSERT_EQ(layout->frames.size(), 3u);
  struct Expected {
    WORD left, top, width, height;
    bool control;
    WORD delay;
    BYTE disposal;
    UINT ms;
  };
  const Expected expected[] = {
      {0, 0, 8, 6, true, 0, 2, 100}, {2, 1, 3, 2, true, 5, 3, 50}, {7, 5, 1, 1, false, 0, 0, 100}};
  std::size_t previousEnd = layout->headerSize;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const gif::FrameBlocks& frame = layout->frames[i];
    EXPECT_EQ(frame.left, expected[i].left);
    EXPECT_EQ(frame.top, expected[i].top);
    EXPECT_EQ(frame.width, expected[i].width);
    EXPECT_EQ(frame.height, expected[i].height);
    EXPECT_EQ(frame.hasControl, expected[i].control);
    EXPECT_EQ(frame.delay, expected[i].delay);
    EXPECT_EQ(frame.disposal, expected[i].disposal);
    EXPECT_EQ(gif::FrameDelayMs(frame), expected[i].ms);
    // A frame starts at its control extension, or at its image without one.
    EXPECT_EQ(data[qsizetype(frame.begin)], expected[i].control ? '!' : ',');
    // Frames come in file order and do not overlap; a gap is allowed, as the looping and comment
    // blocks leave one before the first frame.
    EXPECT_GE(frame.begin, previousEnd);
    previousEnd = frame.end;
  }
  EXPECT_EQ(layout->frames.back().end, std::size_t(data.size()) - 1);  // the trailer follows
}

TEST(GifWalkTest, ShortDelaysShowFramesForATenthOfASecond) {
  // Delays count hundredths of a second. Below 5 they are replaced by 100 ms; from 5 on they are
  // multiplied by 10, so 65535 gives 655350, too large for 16 bits.
  const std::pair<WORD, UINT> cases[] = {{0, 100}, {1, 100}, {4, 100}, {5, 50}, {10, 100}, {30, 300}, {65535, 655350}};
  for (const auto& [delay, ms] : cases) {
    gif::FrameBlocks frame;
    frame.hasControl = true;
    frame.delay = delay;
    EXPECT_EQ(gif::FrameDelayMs(frame), ms) << delay;
    frame.hasControl = false;
    EXPECT_EQ(gif::FrameDelayMs(frame), 100u) << delay;
  }
}

TEST(GifWalkTest, TheWalkKeepsTheFramesBeforeItEnds) {
  const QByteArray whole = ThreeFrames().trailer();
  const std::optional<gif::Layout> full = gif::Walk(whole);
  ASSERT_TRUE(full);
  const std::size_t thirdBegin = full->frames[2].begin;
  QByteArray overlongTable = whole.left(13);
  // Byte 10 holds the screen flags. The low three bits of 0x97 are 7, so the table claims 2^(7 +
  // 1) = 256 colours of 3 bytes.
  overlongTable[10] = char(0x97);  // a table of 768 bytes that the data does not hold
  struct Case {
    const char* name;
    QByteArray data;
    std::size_t frames;
  };
  // The walk stops at the first block it cannot follow and keeps what it has, so a frame after an
  // unknown block or a stray byte is not counted. A whole header without a usable frame gives a
  // layout with no frames, not an empty optional.
  const Case cases[] = {
      {"no trailer", ThreeFrames().bytes(), 3},
      {"third frame cut short", whole.left(qsizetype(full->frames[2].end) - 1), 2},
      {"cut inside a control extension", whole.left(qsizetype(thirdBegin) + 3), 2},
      {"unknown block", GifBuilder(4, 4).frame({.width = 4, .height = 4}).raw("\x21\x77\x00").frame({}).trailer(), 1},
      {"stray byte", GifBuilder(4, 4).frame({.width = 4, .height = 4}).raw("X").frame({}).trailer(), 1},
      {"extension without its label", GifBuilder(4, 4).raw("!").bytes(), 0},
      {"comment running past the end", GifBuilder(4, 4).raw("\x21\xFE\x09 short").bytes(), 0},
      {"table past the end", overlongTable, 0},
      {"only a header", whole.left(13), 0},
      {"no global table", GifBuilder(2, 2, false).frame({.localTable = true}).trailer(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<gif::Layout> layout = gif::Walk(c.data);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frames.size(), c.frames);
    for (const gif::FrameBlocks& frame : layout->frames) EXPECT_LE(frame.end, std::size_t(c.data.size()));
  }
}

TEST(GifWalkTest, OnlyGifHeadersWithTheirScreenAreWalked) {
  const QByteArray whole = ThreeFrames().trailer();
  QByteArray otherVersion = whole;
  // Byte 4 is the 9 of GIF89a: GIF88a is refused, while GIF87a is walked.
  otherVersion[4] = '8';
  QByteArray older = whole;
  older[4] = '7';
  EXPECT_FALSE(gif::Walk(QByteArray()));
  // One byte short of the 13-byte header.
  EXPECT_FALSE(gif::Walk(whole.left(12)));
  EXPECT_FALSE(gif::Walk(otherVersion));
  EXPECT_FALSE(gif::Walk(QByteArray("BM") + whole));
  EXPECT_TRUE(gif::Walk(older));
}

TEST(GifWalkTest, EachCutFrameDecodesToItsOwnPicture) {
  const QByteArray data = ThreeFrames().trailer();
  const std::optional<gif::Layout> layout = gif::Walk(data);
  ASSERT_TRUE(layout);
  for (const gif::FrameBlocks& frame : layout->frames) {
    const QByteArray cut = gif::CutFrame(data, *layout, frame);
    // The header with its palette, the frame's own blocks and one byte for the closing ';'.
    ASSERT_EQ(cut.size(), qsizetype(layout->headerSize + (frame.end - frame.begin) + 1));
    EXPECT_TRUE(cut.startsWith(data.left(qsizetype(layout->headerSize))));
    EXPECT_TRUE(cut.endsWith(';'));
    const QImage image = QImage::fromData(cut, "GIF");
    ASSERT_FALSE(image.isNull());
    // The screen size comes with the copied header, so even the 1 × 1 frame decodes to a whole 8 ×
    // 6 picture with the frame in its place.
    EXPECT_EQ(image.size(), QSize(8, 6));
    const int colour = frame.left == 0 ? 1 : frame.left == 2 ? 2 : 3;
    EXPECT_EQ(image.pixelColor(frame.left, frame.top), gif_test::kPalette[colour]);
  }
  // An end one byte past the data must give nothing instead of a read beyond it.
  gif::FrameBlocks outside = layout->frames[0];
  outside.end = std::size_t(data.size()) + 1;
  EXPECT_TRUE(gif::CutFrame(data, *layout, outside).isEmpty());
}

}  // namespace
