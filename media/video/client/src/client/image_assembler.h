// Puts received pieces together again: pieces of one sequence are appended in arrival order
// (as far as they fit in 512,000 bytes; a piece that does not fit is dropped), and an image is
// complete when a piece of another sequence arrives. Main thread only.
#pragma once

#include <optional>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

namespace fauxcam {

class ZV_TEST_API ImageAssembler {
 public:
  static constexpr qsizetype kBufferBytes = 512000;

  // The image this piece completes, if any.
  std::optional<QByteArray> Take(DWORD seq, const QByteArray& piece);
  // Forgets the image being put together.
  void Reset();

 private:
  QByteArray m_buffer;
  DWORD m_seq = 0;  // 0: no image under way
};

}  // namespace fauxcam
