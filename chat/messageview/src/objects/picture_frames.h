// Pictures from outside (peers' and groups' message pictures, custom faces, the faces) decoded
// within a budget of bytes: a picture whose decoded pixels would pass it is refused before a
// pixel is decoded, and an animated picture holds one frame at a time, decoded as it is shown.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "port/types.h"

class QBuffer;
class QImageReader;

namespace pictures {

// The bytes one picture may hold decoded, and all pictures of one view at once.
inline constexpr qint64 kPictureBudgetBytes = 128LL << 20;
inline constexpr qint64 kViewBudgetBytes = 512LL << 20;

// What a picture's bytes say of it before anything is decoded.
struct PictureHeader {
  DWORD type = 0;  // ImageUtil's type number; 0: not a picture
  int frames = 0;  // a GIF's frames (ImageUtil::GetPictureType), 1 for the other types
  QSize size;      // of every decoded frame (a GIF's frames are decoded on its whole screen)
};
PictureHeader ReadHeader(const QByteArray& bytes);

// The bytes a decoded frame of that size takes (32 bits a pixel).
qint64 FrameBytes(QSize size);

// A picture file's bytes: all of them, or only the first few (enough for its type) when the
// file is larger than a picture's budget; none when it cannot be read.
struct PictureFile {
  QByteArray bytes;
  bool whole = false;
};
PictureFile ReadPictureFile(const QString& file);

// Every frame of a picture file with its delay, when all of them together stay within a
// picture's budget; none when the file is no picture, cannot be decoded or would pass it.
struct DecodedFrame {
  QImage image;
  int delayMs = 0;
};
std::vector<DecodedFrame> DecodeAllFrames(const QString& file);
// The first frame alone, under the same rule; a null image when refused.
QImage DecodeFirstFrame(const QString& file);

// A picture file shown frame by frame. Only the current frame is held, and while it has several
// frames the file's bytes and the decoder; Release lets all of them go and Restore decodes the
// picture from its first frame again.
class PictureFrames {
 public:
  enum class Opened { kLoaded, kNotAPicture, kUndecodable, kOverBudget };

  PictureFrames();
  ~PictureFrames();
  PictureFrames(const PictureFrames&) = delete;
  PictureFrames& operator=(const PictureFrames&) = delete;

  // Reads the file's type, frame count and size and decodes its first frame. A file that is no
  // picture (kNotAPicture) leaves the frames as they were; any other outcome replaces them.
  Opened Open(const QString& file);
  // One picture of the program's own making in place of the frames; it is never released.
  void Assign(const QImage& picture);
  void Close();

  int FrameCount() const { return m_header.frames; }
  int Index() const { return m_index; }
  QSize Size() const { return m_header.size; }
  // Null while released.
  const QImage& Frame() const { return m_frame; }
  // The GIF delay of the current frame in milliseconds.
  int DelayMs() const { return m_delayMs; }
  // Why the last Open failed.
  const QString& ErrorText() const { return m_error; }
  // The bytes the picture holds while it is decoded: its frame; an animated one also its
  // decoder's canvas, the frame the next one is composed on, and the file's bytes.
  qint64 Cost() const;

  // Decodes the next frame, after the last the first again; false when none can be decoded.
  bool Step();
  bool Released() const { return m_frame.isNull(); }
  void Release();
  bool Restore();

 private:
  Opened DecodeFirst();
  void DropDecoder();
  Opened Refuse(Opened why, const QString& error);

  QString m_file;
  PictureHeader m_header;
  qint64 m_fileBytes = 0;
  QByteArray m_bytes;
  std::unique_ptr<QBuffer> m_device;
  std::unique_ptr<QImageReader> m_reader;
  QImage m_frame;
  int m_index = 0;
  int m_delayMs = 0;
  QString m_error;
};

}  // namespace pictures
