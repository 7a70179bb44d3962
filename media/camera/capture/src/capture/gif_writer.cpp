/*
 * Reduces a picture to a palette of at most 256 colours and streams it through giflib into a
 * QFile. WriteGif sets up palette and headers, then sends the rows from top to bottom, and giflib
 * hands the encoded bytes to WriteToFile. One success flag runs through the steps, so a failure
 * skips the rest but still closes the encoder.
 */
#include "capture/gif_writer.h"

#include <gif_lib.h>

#include <memory>

#include <QFile>

namespace camera {
namespace {

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* file = static_cast<QFile*>(gif->UserData);
  return int(file->write(reinterpret_cast<const char*>(bytes), length));
}

// giflib wants a power of two from 2 to 256 entries.
int PaletteSize(int colours) {
  // 1 gives 2, 5 gives 8 and 256 stays 256.
  int size = 2;
  while (size < colours) size *= 2;
  return size;
}

}  // namespace

bool WriteGif(const QImage& image, const QString& path) {
  if (image.isNull()) return false;
  // Qt's reduction: an exact palette for up to 256 colours, else its own quantisation.
  const QImage indexed = image.convertToFormat(QImage::Format_RGB32)
                             .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const QList<QRgb> table = indexed.colorTable();
  if (table.isEmpty() || table.size() > 256) return false;

  QFile file(path);
  // Truncates at once, so a later failure has already cost an existing file its contents.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, WriteToFile, &error);
  if (!gif) return false;
  const int entries = PaletteSize(int(table.size()));
  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(entries, nullptr), GifFreeMapObject);
  bool ok = map != nullptr;
  if (ok) {
    for (int i = 0; i < entries; ++i) {
      // Entries beyond the picture's own colours are filled with black.
      const QRgb colour = i < table.size() ? table[i] : 0;
      map->Colors[i] = GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
    }
    ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get()) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
  }
  for (int y = 0; ok && y < indexed.height(); ++y) {
    auto* line = const_cast<GifPixelType*>(indexed.constScanLine(y));
    ok = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
  }
  // Closing stands before `ok` so that it runs, and frees the encoder, even after a failure.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  return ok && file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace camera
