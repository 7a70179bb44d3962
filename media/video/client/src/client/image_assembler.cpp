/*
 * Joins image pieces by their sequence; as only a change of sequence completes an image, the last
 * one waits until another piece arrives.
 */
#include "client/image_assembler.h"

namespace fauxcam {

std::optional<QByteArray> ImageAssembler::Take(DWORD seq, const QByteArray& piece) {
  std::optional<QByteArray> complete;
  if (m_seq != 0 && m_seq != seq) {
    complete = std::move(m_buffer);
    m_buffer = QByteArray();
  }
  m_seq = seq;
  if (m_buffer.size() + piece.size() <= kBufferBytes) m_buffer.append(piece);
  return complete;
}

void ImageAssembler::Reset() {
  m_buffer = QByteArray();
  m_seq = 0;
}

}  // namespace fauxcam
