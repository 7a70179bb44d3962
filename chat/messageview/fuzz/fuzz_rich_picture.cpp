// Message pictures from arbitrary bytes, decoded through the picture object the views show them
// with: LoadPicture, then drawing and the animation's steps round its frames. Whatever the
// bytes, a picture that loads has a frame to draw at every step; under the memory limits the
// fuzzing runs with (docs/architecture.md) no decode passes a picture's budget. An odd-sized
// input loads fitted into 96 pixels.
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "objects/rich_pic_obj.h"
#include "port/bstr.h"

namespace {

// Steps enough to go round a few frames twice, few enough to keep an input quick.
constexpr int kSteps = 12;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The image formats are plugins, and the animation's timer needs the main thread's window.
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("picture"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  file.close();

  const ComPtr<CRichPicObj> picture = CRichPicObj::Make();
  if (FAILED(picture->LoadPicture(BStr(path).get(), size % 2 ? TRUE : FALSE))) return 0;
  SIZE extent{-1, -1};
  if (FAILED(picture->GetExtent(&extent)) || extent.cx < 0 || extent.cy < 0) std::abort();
  QImage canvas(48, 48, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  const RECT bounds{0, 0, 48, 48};
  for (int step = 0; step < kSteps; ++step) {
    if (picture->Draw(&painter, &bounds) != S_OK) std::abort();
    picture->StepFrame();
  }
  return 0;
}
