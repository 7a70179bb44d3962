/*
 * Recognises BMP, GIF, JPG, PNG and ICO data by its leading bytes, maps a type to a file
 * extension, and reads picture counts and GIF canvas sizes from the raw bytes without decoding
 * pixels. DetectImageType makes the decision on which the data and file look-ups build; for a GIF
 * the bytes then go to GifWalker. The walker's edges stay zero until CountFrames has run, so the
 * walk has to come first.
 */
#include <algorithm>
#include <cstring>

#include <QIODevice>
#include <QSize>
#include <QString>

#include "common/image_util.h"
#include "shared/buffer.h"
#include "shared/module_log.h"

namespace {

// The length is passed in because the icon signature starts with a zero byte, where strlen would
// stop at once.
bool StartsWith(const BYTE* data, std::size_t size, const char* signature, std::size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

WORD LittleEndian16(const BYTE* at) { return WORD(at[0] | at[1] << 8); }

// Reads a GIF's blocks, counts its image descriptors and notes how far its frames reach; a
// damaged or cut stream ends the walk at the last complete descriptor.
class GifWalker {
 public:
  GifWalker(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  // The right and bottom edges of the frames walked.
  int Right() const { return m_right; }
  int Bottom() const { return m_bottom; }

  DWORD CountFrames() {
    constexpr std::size_t kHeaderAndScreen = 6 + 7;
    // The signature takes 6 bytes and the screen descriptor 7. Its flags are byte 10, so this test
    // must come before they are read.
    if (m_size < kHeaderAndScreen) return 0;
    m_pos = kHeaderAndScreen;
    if (!SkipColorTable(m_data[10])) return 0;
    DWORD frames = 0;
    while (m_pos < m_size) {
      const BYTE block = m_data[m_pos++];
      if (block == 0x2C) {  // image descriptor: position, size, flags
        if (m_size - m_pos < 8) break;
        const BYTE* place = m_data + m_pos;
        m_right = std::max(m_right, LittleEndian16(place) + LittleEndian16(place + 4));
        m_bottom = std::max(m_bottom, LittleEndian16(place + 2) + LittleEndian16(place + 6));
        if (!Skip(8) || m_pos >= m_size) break;
        const BYTE flags = m_data[m_pos++];
        // A frame counts once its descriptor is complete, so a stream cut inside the image data
        // still includes it.
        ++frames;
        if (!SkipColorTable(flags) || !Skip(1) || !SkipSubBlocks()) break;  // code size, image data
      } else if (block == 0x21) {                                           // extension: label, then sub-blocks
        if (!Skip(1) || !SkipSubBlocks()) break;
      } else {
        break;  // trailer or damage
      }
    }
    return frames;
  }

 private:
  bool Skip(std::size_t n) {
    // m_pos never passes m_size, so the subtraction cannot wrap, whereas m_pos + n might.
    if (n > m_size - m_pos) return false;
    m_pos += n;
    return true;
  }
  // Bit 7 announces a table and the low three bits give its size: flags 0xF7 skip 3 << 8 = 768
  // bytes, that is 256 colours of three bytes.
  bool SkipColorTable(BYTE flags) { return !(flags & 0x80) || Skip(3u << ((flags & 7) + 1)); }
  bool SkipSubBlocks() {
    while (m_pos < m_size) {
      const BYTE length = m_data[m_pos++];
      if (length == 0) return true;
      if (!Skip(length)) return false;
    }
    return false;
  }

  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  int m_right = 0;
  int m_bottom = 0;
};

}  // namespace

namespace ImageUtil {

DWORD DetectImageType(const BYTE* data, std::size_t size) {
  if (!data || size < kImageProbeSize) return IMAGE_TYPE_UNKNOWN;
  if (StartsWith(data, size, "BM", 2)) return IMAGE_TYPE_BMP;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return IMAGE_TYPE_GIF;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return IMAGE_TYPE_JPG;
  if (StartsWith(data, size, "\x89PNG\r", 5)) return IMAGE_TYPE_PNG;
  if (StartsWith(data, size, "\0\0\1\0", 4)) return IMAGE_TYPE_ICO;
  return IMAGE_TYPE_UNKNOWN;
}

bool GetImageExtByType(DWORD type, QString& ext) {
  // Indexed by distance from IMAGE_TYPE_BMP, so the order here must match the numbering of the
  // type constants.
  static const char16_t* const kExtensions[] = {u".bmp", u".gif", u".jpg", u".png", u".ico"};
  if (type < IMAGE_TYPE_BMP || type > IMAGE_TYPE_ICO) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"%s", u"Unhandled Case!");
    ext.clear();
    return false;
  }
  ext = QString::fromUtf16(kExtensions[type - IMAGE_TYPE_BMP]);
  return true;
}

bool GetImageExtByData(IBuffer* buffer, QString& ext) {
  BYTE* data = nullptr;
  DWORD size = 0;
  // A failed call or null data sets the size to 0, which ends as an unknown type: the extension is
  // cleared and the result is false.
  if (buffer && (FAILED(buffer->GetData(&data)) || FAILED(buffer->GetSize(&size)) || !data)) size = 0;
  return GetImageExtByType(DetectImageType(size ? data : nullptr, size), ext);
}

QSize GifCanvasSize(const BYTE* data, std::size_t size) {
  if (DetectImageType(data, size) != IMAGE_TYPE_GIF) return {};
  GifWalker walker(data, size);
  (void)walker.CountFrames();
  // Frames may reach past the declared screen: a width of 100 with a frame 90 wide at 20 gives
  // 110.
  return {std::max<int>(LittleEndian16(data + 6), walker.Right()),
          std::max<int>(LittleEndian16(data + 8), walker.Bottom())};
}

DWORD GetPictureType(QIODevice* file, DWORD* count) {
  if (count) *count = 0;
  if (!file || !file->isReadable()) return IMAGE_TYPE_UNKNOWN;
  // peek leaves the position where it was.
  const QByteArray head = file->peek(kImageProbeSize);
  const auto* bytes = reinterpret_cast<const BYTE*>(head.constData());
  const DWORD type = DetectImageType(bytes, std::size_t(head.size()));
  if (!count) return type;
  if (type == IMAGE_TYPE_ICO) {
    *count = DWORD(bytes[4]) | (DWORD(bytes[5]) << 8);
  } else if (type == IMAGE_TYPE_GIF) {
    // A sequential device has no usable size or position, so what is available now stands for the
    // rest. Frames can only be counted by walking all the data, hence the large peek.
    const qint64 rest = file->isSequential() ? file->bytesAvailable() : file->size() - file->pos();
    const QByteArray whole = file->peek(std::max<qint64>(rest, 0));
    *count = GifWalker(reinterpret_cast<const BYTE*>(whole.constData()), std::size_t(whole.size())).CountFrames();
  }
  return type;
}

}  // namespace ImageUtil
