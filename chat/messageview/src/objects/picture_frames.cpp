#include "objects/picture_frames.h"

#include <algorithm>
#include <climits>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "common/image_util.h"

using namespace Qt::StringLiterals;

namespace pictures {
namespace {

// What an animated picture may hold at once, in frames: the shown frame, the decoder's canvas
// and the decoder's copy of what a frame that restores the picture before it covers.
constexpr qint64 kAnimatedFramesHeld = 3;

QByteArray FormatOf(DWORD type) {
  switch (type) {
    case ImageUtil::IMAGE_TYPE_BMP:
      return "bmp";
    case ImageUtil::IMAGE_TYPE_GIF:
      return "gif";
    case ImageUtil::IMAGE_TYPE_JPG:
      return "jpeg";
    case ImageUtil::IMAGE_TYPE_PNG:
      return "png";
    case ImageUtil::IMAGE_TYPE_ICO:
      return "ico";
    default:
      return {};
  }
}

QString OverBudgetText(QSize size, int frames) {
  return u"%1 x %2 picture of %3 frames passes the budget of decoded bytes"_s.arg(
      QString::number(size.width()), QString::number(size.height()), QString::number(frames));
}

// The first `most` frames; none when together with the decoder's canvas they would pass a
// picture's budget.
std::vector<DecodedFrame> DecodeFrames(const QString& file, int most) {
  PictureFile read = ReadPictureFile(file);
  if (!read.whole) return {};
  const PictureHeader header = ReadHeader(read.bytes);
  const int count = std::min(header.frames, most);
  const qint64 frameBytes = FrameBytes(header.size);
  // Each frame kept is a copy of its own; a single one shares the decoder's canvas.
  const qint64 cost = frameBytes * (count > 1 ? count + 1 : count);
  if (count < 1 || frameBytes == 0 || cost > kPictureBudgetBytes) return {};
  QBuffer device(&read.bytes);
  if (!device.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&device, FormatOf(header.type));
  std::vector<DecodedFrame> frames;
  for (int i = 0; i < count; ++i) {
    QImage image;
    if (!reader.read(&image) || FrameBytes(image.size()) > frameBytes) break;
    frames.push_back({std::move(image), reader.nextImageDelay()});
  }
  return frames;
}

}  // namespace

PictureHeader ReadHeader(const QByteArray& bytes) {
  QByteArray data = bytes;  // shared, not copied
  QBuffer device(&data);
  if (!device.open(QIODevice::ReadOnly)) return {};
  PictureHeader header;
  DWORD count = 0;
  header.type = ImageUtil::GetPictureType(&device, &count);
  // Types without frames report 0; they decode as one picture. An icon shows its first image.
  switch (header.type) {
    case ImageUtil::IMAGE_TYPE_UNKNOWN:
      return {};
    case ImageUtil::IMAGE_TYPE_GIF:
      header.frames = int(std::min<DWORD>(count, INT_MAX));
      break;
    case ImageUtil::IMAGE_TYPE_ICO:
      header.frames = count > 0 ? 1 : 0;
      break;
    default:
      header.frames = 1;
      break;
  }
  if (header.type == ImageUtil::IMAGE_TYPE_GIF) {
    // The decoder's own guess of a GIF's size can be far below the screen it then decodes on.
    header.size = ImageUtil::GifCanvasSize(reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()));
  } else {
    QImageReader reader(&device, FormatOf(header.type));
    header.size = reader.size();
  }
  return header;
}

qint64 FrameBytes(QSize size) { return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0; }

PictureFile ReadPictureFile(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  if (in.size() > kPictureBudgetBytes) return {in.read(qint64(ImageUtil::kImageProbeSize)), false};
  PictureFile read{in.readAll(), true};
  if (in.error() != QFileDevice::NoError) return {};
  return read;
}

std::vector<DecodedFrame> DecodeAllFrames(const QString& file) { return DecodeFrames(file, INT_MAX); }

QImage DecodeFirstFrame(const QString& file) {
  std::vector<DecodedFrame> frames = DecodeFrames(file, 1);
  return frames.empty() ? QImage() : std::move(frames.front().image);
}

PictureFrames::PictureFrames() = default;
PictureFrames::~PictureFrames() = default;

PictureFrames::Opened PictureFrames::Open(const QString& file) {
  PictureFile read = ReadPictureFile(file);
  if (!read.whole) {
    // Too large to be read: its first bytes still tell whether it is a picture at all.
    const auto* head = reinterpret_cast<const BYTE*>(read.bytes.constData());
    if (ImageUtil::DetectImageType(head, std::size_t(read.bytes.size())) == ImageUtil::IMAGE_TYPE_UNKNOWN)
      return Opened::kNotAPicture;
    return Refuse(Opened::kOverBudget, u"the file is larger than a picture may be"_s);
  }
  const PictureHeader header = ReadHeader(read.bytes);
  if (header.type == ImageUtil::IMAGE_TYPE_UNKNOWN || header.frames < 1) return Opened::kNotAPicture;
  Close();
  m_file = file;
  m_header = header;
  m_fileBytes = read.bytes.size();
  m_bytes = std::move(read.bytes);
  if (!header.size.isValid()) return Refuse(Opened::kUndecodable, u"the picture's size cannot be read"_s);
  if (Cost() > kPictureBudgetBytes) return Refuse(Opened::kOverBudget, OverBudgetText(header.size, header.frames));
  const Opened opened = DecodeFirst();
  if (opened != Opened::kLoaded) return Refuse(opened, m_error);
  return opened;
}

PictureFrames::Opened PictureFrames::Refuse(Opened why, const QString& error) {
  Close();
  m_error = error;
  return why;
}

PictureFrames::Opened PictureFrames::DecodeFirst() {
  m_frame = QImage();
  m_index = 0;
  m_reader.reset();
  m_device = std::make_unique<QBuffer>(&m_bytes);
  Opened failed = Opened::kUndecodable;
  QImage frame;
  if (!m_device->open(QIODevice::ReadOnly)) {
    m_error = m_device->errorString();
  } else if (m_reader = std::make_unique<QImageReader>(m_device.get(), FormatOf(m_header.type));
             !m_reader->read(&frame)) {
    m_error = m_reader->errorString();
  } else if (FrameBytes(frame.size()) > FrameBytes(m_header.size)) {
    // The header's size is what every frame decodes to; a decoder that decides otherwise does
    // not get to hold more.
    m_error = OverBudgetText(frame.size(), m_header.frames);
    failed = Opened::kOverBudget;
  } else {
    m_frame = std::move(frame);
    m_delayMs = m_reader->nextImageDelay();
    // A single frame needs neither the decoder nor the file's bytes any more.
    if (m_header.frames < 2) DropDecoder();
    return Opened::kLoaded;
  }
  DropDecoder();
  return failed;
}

void PictureFrames::DropDecoder() {
  m_reader.reset();
  m_device.reset();
  m_bytes.clear();
}

void PictureFrames::Assign(const QImage& picture) {
  Close();
  m_header = {ImageUtil::IMAGE_TYPE_BMP, 1, picture.size()};
  m_frame = picture;
}

void PictureFrames::Close() {
  Release();
  m_file.clear();
  m_header = {};
  m_fileBytes = 0;
  m_frame = QImage();
  m_index = 0;
  m_delayMs = 0;
  m_error.clear();
}

qint64 PictureFrames::Cost() const {
  const qint64 frame = FrameBytes(m_header.size);
  return m_header.frames > 1 ? kAnimatedFramesHeld * frame + m_fileBytes : frame;
}

bool PictureFrames::Step() {
  if (!m_reader) return false;
  // Let go of the shown frame first: the decoder then composes the next one in place instead
  // of in a copy.
  m_frame = QImage();
  QImage next;
  if (m_index + 1 < m_header.frames && m_reader->read(&next) && FrameBytes(next.size()) <= FrameBytes(m_header.size)) {
    m_frame = std::move(next);
    ++m_index;
    m_delayMs = m_reader->nextImageDelay();
    return true;
  }
  // After the last frame, or a frame that does not decode: from the first again.
  return DecodeFirst() == Opened::kLoaded;
}

void PictureFrames::Release() {
  if (m_file.isEmpty()) return;  // a picture of the program's own stays
  DropDecoder();
  m_frame = QImage();
  m_index = 0;
}

bool PictureFrames::Restore() {
  if (!Released()) return true;
  if (m_file.isEmpty()) return false;
  // The file is read again; it must still be the picture it was.
  PictureFile read = ReadPictureFile(m_file);
  if (!read.whole || read.bytes.size() != m_fileBytes) return false;
  const PictureHeader header = ReadHeader(read.bytes);
  if (header.type != m_header.type || header.frames != m_header.frames || header.size != m_header.size) return false;
  m_bytes = std::move(read.bytes);
  return DecodeFirst() == Opened::kLoaded;
}

}  // namespace pictures
