// The block walk of a GIF file: the logical screen, then frame after frame until the trailer
// or a block that cannot be read, each frame with its place, delay and disposal and the byte
// range that holds it; and the cutting of one frame into a GIF of its own. Every step is
// checked against the data's size, so bytes from any file are safe to walk.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::gif {

struct FrameBlocks {
  // The frame's bytes: from its graphic control extension (or, without one, from its image
  // descriptor or plain text extension) through the end of its image data.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool hasControl = false;
  WORD delay = 0;     // hundredths of a second
  BYTE disposal = 0;  // 0-7
  WORD left = 0;
  WORD top = 0;
  WORD width = 0;
  WORD height = 0;
};

struct Layout {
  WORD width = 0;
  WORD height = 0;
  // The header, the logical screen descriptor and the global colour table.
  std::size_t headerSize = 0;
  std::vector<FrameBlocks> frames;
};

// Whether the data begins with "GIF87a" or "GIF89a".
bool IsGif(const QByteArray& data);
// The layout of a GIF; none when the data is not a GIF or is too short for its screen
// descriptor. The frames are those walked before the walk ended; a frame cut short by the
// end of the data is not among them.
ZV_TEST_API std::optional<Layout> Walk(const QByteArray& data);
// A GIF holding the header part, the frame's blocks and the trailer ';'; empty when the
// ranges do not lie inside the data.
ZV_TEST_API QByteArray CutFrame(const QByteArray& data, const Layout& layout, const FrameBlocks& frame);

// How long a frame stays: its delay in milliseconds when the delay is 5 or more, else 100.
ZV_TEST_API UINT FrameDelayMs(const FrameBlocks& frame);

}  // namespace homedeck::gif
