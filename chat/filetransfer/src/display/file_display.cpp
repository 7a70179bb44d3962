/*
 * Turns a file's size and name into short display text and its type into an icon picture. The text
 * functions work on their arguments alone, while the icon path function keeps a cache of BMP files
 * on disk, one per extension. It takes the type word from the name, refuses words unfit for a file
 * name, returns a picture already there and otherwise draws the desktop theme's icon on white.
 */
#include "display/file_display.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QRegularExpression>

#include "port/wformat.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr int kIconSize = 32;

// Offered names come from peers: only a short alphanumeric word may name a cache file.
bool IsCacheableExtension(const QString& extension) {
  static const QRegularExpression word(u"^[A-Za-z0-9]{1,16}$"_s);
  return word.match(extension).hasMatch();
}

QIcon ThemeIcon(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Only the extension should decide the type, so "a.pdf" is looked up as "kuk.pdf". A name
  // without a dot is appended whole.
  const QString probe = u"kuk"_s + (dot >= 0 ? name.mid(dot) : name);
  const QMimeType type = QMimeDatabase().mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

}  // namespace

QString FormatFileSize(DWORD bytes) {
  const DWORD kb = bytes >> 10;
  if (kb < 1024) return port::FormatWideV(u"%ldKB", kb);
  // The decimals are chosen before rounding: 1536 KB gives "1.50MB", and 10239 KB, just under 10
  // MB, gives "10.00MB".
  const double mb = double(kb) / 1024;
  if (mb < 10) return port::FormatWideV(u"%0.2fMB", mb);
  if (mb < 100) return port::FormatWideV(u"%0.1fMB", mb);
  if (mb < 1024) return port::FormatWideV(u"%0.0fMB", mb);
  return port::FormatWideV(u"%0.2fGB", mb / 1024);
}

QString FileTypeWord(const QString& name) {
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) return name.mid(dot + 1);
  if (const qsizetype bar = name.lastIndexOf(u'_'); bar >= 0) return name.mid(bar + 1);
  return name;
}

QString ShortenFileName(const QString& name) {
  qsizetype cut = name.lastIndexOf(u'.');
  if (cut < 0) cut = name.lastIndexOf(u'_');
  const QString stem = cut < 0 ? QString() : name.left(cut);
  // A name without a separator has an empty stem and returns unchanged. "holidayphotos.jpg" has a
  // stem of 13 characters and becomes "holi...tos.jpg".
  if (stem.size() <= 8) return name;
  return name.left(4) + u"..."_s + stem.right(3) + name.mid(cut);
}

QString GetFileIconPath(const QString& name) {
  const QString extension = FileTypeWord(name);
  if (!IsCacheableExtension(extension)) return {};
  const QString path = QString::fromUtf16(PathAlias::GlobalDataMisc) + u"icons\\"_s + extension + u".bmp"_s;
  if (StorageBase::File::IsFileExist(path)) return path;
  const QIcon icon = ThemeIcon(name);
  if (icon.isNull()) return {};
  const QPixmap picture = icon.pixmap(kIconSize, kIconSize);
  if (picture.isNull()) return {};
  // Takes the pixmap's size, since the theme may give a smaller one than asked for.
  QImage onWhite(picture.size(), QImage::Format_RGB32);
  onWhite.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter painter(&onWhite);
    painter.drawPixmap(0, 0, picture);
  }
  const QString plain = StorageBase::File::ConvertToPureFile(path);
  (void)QDir().mkpath(QFileInfo(plain).absolutePath());
  (void)onWhite.save(plain, "BMP");
  return path;
}

}  // namespace talkpane
