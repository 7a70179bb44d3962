/*
 * Maps statuses to icon files and builds the frames that make the tray icon blink. Pictures pass
 * through one cache shared by the process, keyed by resolved path, until ClearPictureCache empties
 * it.
 */
#include "manager/tray_pictures.h"

#include <map>

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include "common/buddy_head.h"
#include "shared/path_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

// With the blank frame added in MessageFrames a set has six. At kMessageFrameMs each, the picture
// shows for 5 x 150 = 750 ms and vanishes for 150 ms.
constexpr int kPictureFrames = 5;

std::map<QString, QIcon>& Cache() {
  static std::map<QString, QIcon> pictures;
  return pictures;
}

QString SkinFile(const QString& name) { return PathUtil::GetSkinDir() + name; }

QIcon LoadPicture(const QString& path) {
  if (path.endsWith(u".ico"_s, Qt::CaseInsensitive)) return QIcon(path);
  QImage image(path);
  if (image.isNull()) return {};
  // Any size is stretched to 16 x 16 without keeping its proportions. The default fast scaling
  // does not blend pixels, so the magenta stays exact for the mask below.
  QPixmap pixmap = QPixmap::fromImage(image.scaled(16, 16));
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
  return QIcon(pixmap);
}

}  // namespace

QString StatusIconFile(UINT statusIcon) {
  switch (statusIcon) {
    case kIconOnline:
      return SkinFile(u"Notibar/online.ico"_s);
    case kIconBusy:
      return SkinFile(u"Notibar/busy.ico"_s);
    case kIconAway:
      return SkinFile(u"Notibar/away.ico"_s);
    case kIconInvisible:
      return SkinFile(u"Notibar/invisible.ico"_s);
    default:
      return SkinFile(u"Notibar/offline.ico"_s);
  }
}

UINT StatusIconOf(WORD status) {
  switch (status) {
    case 1:
      return kIconOnline;
    case 2:
      return kIconBusy;
    case 3:
      return kIconAway;
    case 5:
      return kIconInvisible;
    default:
      return kIconOffline;
  }
}

// A picture that failed to load is cached as well, so a file that appears later is not seen until
// the cache is cleared.
QIcon CachedPicture(const QString& path) {
  const QString resolved = StorageBase::File::ConvertToPureFile(path);
  const auto found = Cache().find(resolved);
  if (found != Cache().end()) return found->second;
  const QIcon picture = LoadPicture(resolved);
  Cache().emplace(resolved, picture);
  return picture;
}

void ClearPictureCache() { Cache().clear(); }

// `key` matters for buddies alone, where it is read as a number; text that is not a number becomes
// 0. Types not named here fall to the system picture.
std::vector<QIcon> MessageFrames(const ServiceSource& services, const QString& mainType, const QString& key,
                                 IContactInfoCore* contacts) {
  QString file;
  if (mainType == u"mobile") return {};
  if (mainType == u"buddy")
    file = BuddyHeadFile(services, key.toUInt(), contacts);
  else if (mainType == u"group")
    file = SkinFile(u"Notibar/group.ico"_s);
  else if (mainType == u"discuss")
    file = SkinFile(u"Notibar/discuss.ico"_s);
  else
    file = SkinFile(u"Notibar/systemmsg.ico"_s);
  // A head picture that does not load counts as none: blank frames would hide the icon.
  const QIcon picture = file.isEmpty() ? QIcon() : CachedPicture(file);
  if (picture.isNull()) return {};
  std::vector<QIcon> frames(kPictureFrames, picture);
  // The empty icon is the dark phase of the blink.
  frames.push_back(QIcon());
  return frames;
}

}  // namespace notibar
