/*
 * Answers requests about the application's notification-area icons and moves the mouse pointer.
 * The query returns its JSON at once; the two input requests leave a closure in `input`, so their
 * answer is made before anything happens. An icon is addressed by its place in the list from
 * findChildren, which the query reports in the same order, so an index read there holds while the
 * set of icons stays unchanged.
 */
#include "probe_tray.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QSystemTrayIcon>

#include "probe_windows.h"

using namespace Qt::StringLiterals;

namespace zv_probe {

namespace {

constexpr int kIconSide = 16;

QList<QSystemTrayIcon*> icons() { return qApp->findChildren<QSystemTrayIcon*>(); }

// One fixed pixel format lets blank read alpha directly and keeps the bytes that keyOf hashes
// comparable.
QImage pictureOf(const QSystemTrayIcon& icon) {
  return icon.icon().pixmap(kIconSide, kIconSide).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool blank(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) return false;
  return true;
}

// ARGB32 rows carry no padding, so the hash covers pixel bytes alone: 16 x 16 x 4 = 1024 for a
// full-size icon.
QString keyOf(const QImage& picture) {
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

QJsonObject trayIcons() {
  QJsonArray list;
  for (const QSystemTrayIcon* icon : icons()) {
    const QImage picture = pictureOf(*icon);
    const QRect place = icon->geometry();
    list.append(QJsonObject{{u"tooltip"_s, icon->toolTip()},
                            {u"visible"_s, icon->isVisible()},
                            {u"key"_s, picture.isNull() ? QString() : keyOf(picture)},
                            {u"blank"_s, picture.isNull() || blank(picture)},
                            {u"x"_s, place.x()},
                            {u"y"_s, place.y()},
                            {u"w"_s, place.width()},
                            {u"h"_s, place.height()}});
  }
  return {{u"ok"_s, true}, {u"icons"_s, list}};
}

QJsonObject activateTrayIcon(int nth, const QString& how, std::function<void()>& input) {
  const QList<QSystemTrayIcon*> all = icons();
  if (nth < 0 || nth >= all.size()) return failure(u"no tray icon"_s);
  QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Trigger;
  if (how == u"double")
    reason = QSystemTrayIcon::DoubleClick;
  else if (how == u"context")
    reason = QSystemTrayIcon::Context;
  else if (how != u"click")
    return failure(u"unknown activation"_s);
  // The icon may be destroyed before the event loop runs this; the guarded pointer then turns it
  // into nothing.
  input = [icon = QPointer(all[nth]), reason] {
    if (icon) Q_EMIT icon->activated(reason);
  };
  return success();
}

QJsonObject movePointer(QPoint to, std::function<void()>& input) {
  input = [to] { QCursor::setPos(to); };
  return success();
}

}  // namespace zv_probe
