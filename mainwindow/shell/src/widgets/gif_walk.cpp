#include "widgets/gif_walk.h"

namespace homedeck::gif {

namespace {

constexpr std::size_t kScreenEnd = 13;  // header (6) + logical screen descriptor (7)

// The labels of the extension blocks ('!' and a label).
constexpr BYTE kPlainTextLabel = 0x01;
constexpr BYTE kGraphicControlLabel = 0xF9;
constexpr BYTE kCommentLabel = 0xFE;
constexpr BYTE kApplicationLabel = 0xFF;

enum class Block { PlainText, Control, Comment, Application, Image, Trailer, Unknown };

class Bytes {
 public:
  explicit Bytes(const QByteArray& data) : m_data(data), m_size(std::size_t(data.size())) {}
  std::size_t size() const { return m_size; }
  // The byte at `at`; the caller has checked that it lies inside.
  BYTE At(std::size_t at) const { return BYTE(m_data[qsizetype(at)]); }
  bool Holds(std::size_t end) const { return end <= m_size; }

 private:
  const QByteArray& m_data;
  std::size_t m_size;
};

inline WORD ReadWord(const Bytes& bytes, std::size_t at) { return WORD(bytes.At(at) | (bytes.At(at + 1) << 8)); }

std::size_t ColourTableSize(BYTE packed) { return (packed & 0x80) ? std::size_t(3) << ((packed & 7) + 1) : 0; }

Block BlockAt(const Bytes& bytes, std::size_t pos) {
  if (!bytes.Holds(pos + 1)) return Block::Unknown;
  switch (bytes.At(pos)) {
    case ',':
      return Block::Image;
    case ';':
      return Block::Trailer;
    case '!':
      break;
    default:
      return Block::Unknown;
  }
  if (!bytes.Holds(pos + 2)) return Block::Unknown;
  switch (bytes.At(pos + 1)) {
    case kPlainTextLabel:
      return Block::PlainText;
    case kGraphicControlLabel:
      return Block::Control;
    case kCommentLabel:
      return Block::Comment;
    case kApplicationLabel:
      return Block::Application;
    default:
      return Block::Unknown;
  }
}

// The end of the sub-block chain that starts at `pos`: each sub-block is its length byte and
// that many bytes, the chain ends with a zero byte. None when it runs past the data.
std::optional<std::size_t> SkipSubBlocks(const Bytes& bytes, std::size_t pos) {
  for (;;) {
    if (!bytes.Holds(pos + 1)) return std::nullopt;
    const BYTE length = bytes.At(pos);
    pos += 1;
    if (length == 0) return pos;
    pos += length;
  }
}

// The end of the block of `kind` at `pos`; none when it would pass the data's end.
std::optional<std::size_t> BlockEnd(const Bytes& bytes, std::size_t pos, Block kind) {
  const auto fixedThenChain = [&](std::size_t fixed) -> std::optional<std::size_t> {
    if (!bytes.Holds(pos + fixed)) return std::nullopt;
    return SkipSubBlocks(bytes, pos + fixed);
  };
  switch (kind) {
    case Block::Application:
      return fixedThenChain(14);
    case Block::Comment:
      return fixedThenChain(2);
    case Block::PlainText:
      return fixedThenChain(15);
    case Block::Control:
      if (!bytes.Holds(pos + 8)) return std::nullopt;
      return pos + 8;
    case Block::Image:
      if (!bytes.Holds(pos + 10)) return std::nullopt;
      return fixedThenChain(11 + ColourTableSize(bytes.At(pos + 9)));
    case Block::Trailer:
      return pos + 1;
    case Block::Unknown:
      break;
  }
  return std::nullopt;
}

// One frame from `pos`: skipped extensions, an optional graphic control extension, further
// extensions, then an image (or plain text). `pos` moves past it. None when the trailer, an
// unknown block or the data's end comes first.
std::optional<FrameBlocks> NextFrame(const Bytes& bytes, std::size_t& pos) {
  FrameBlocks frame;
  std::optional<std::size_t> begin;
  for (;;) {
    const Block kind = BlockAt(bytes, pos);
    if (kind == Block::Trailer || kind == Block::Unknown) return std::nullopt;
    const std::optional<std::size_t> end = BlockEnd(bytes, pos, kind);
    if (!end) return std::nullopt;
    switch (kind) {
      case Block::Control:
        if (!begin) begin = pos;
        frame.hasControl = true;
        frame.disposal = BYTE((bytes.At(pos + 3) >> 2) & 7);
        frame.delay = ReadWord(bytes, pos + 4);
        break;
      case Block::Image:
        frame.left = ReadWord(bytes, pos + 1);
        frame.top = ReadWord(bytes, pos + 3);
        frame.width = ReadWord(bytes, pos + 5);
        frame.height = ReadWord(bytes, pos + 7);
        [[fallthrough]];
      case Block::PlainText:
        frame.begin = begin.value_or(pos);
        frame.end = *end;
        pos = *end;
        return frame;
      default:
        break;
    }
    pos = *end;
  }
}

}  // namespace

bool IsGif(const QByteArray& data) { return data.startsWith("GIF87a") || data.startsWith("GIF89a"); }

std::optional<Layout> Walk(const QByteArray& data) {
  const Bytes bytes(data);
  if (!IsGif(data) || !bytes.Holds(kScreenEnd)) return std::nullopt;
  Layout layout;
  layout.width = ReadWord(bytes, 6);
  layout.height = ReadWord(bytes, 8);
  layout.headerSize = kScreenEnd + ColourTableSize(bytes.At(10));
  std::size_t pos = layout.headerSize;
  while (const std::optional<FrameBlocks> frame = NextFrame(bytes, pos)) layout.frames.push_back(*frame);
  return layout;
}

QByteArray CutFrame(const QByteArray& data, const Layout& layout, const FrameBlocks& frame) {
  const auto size = std::size_t(data.size());
  if (layout.headerSize > size || frame.begin > frame.end || frame.end > size) return {};
  QByteArray cut;
  cut.reserve(qsizetype(layout.headerSize) + qsizetype(frame.end - frame.begin) + 1);
  cut.append(data.constData(), qsizetype(layout.headerSize));
  cut.append(data.constData() + frame.begin, qsizetype(frame.end - frame.begin));
  cut.append(';');
  return cut;
}

UINT FrameDelayMs(const FrameBlocks& frame) {
  return frame.hasControl && frame.delay >= 5 ? UINT(frame.delay) * 10 : 100;
}

}  // namespace homedeck::gif
