#include "settings/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck::autostart {

namespace {

// The launcher's path as one quoted argument of an Exec line: inside the quotes '"', '`',
// '$' and '\' take a backslash, then the value's own escapes double every backslash, and
// '%' (a field code) is doubled.
QString QuotedExec(const QString& path) {
  QString quoted;
  for (const QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u"\\"_s, u"\\\\"_s);
  quoted.replace(u"%"_s, u"%%"_s);
  return u'"' + quoted + u'"';
}

}  // namespace

QString DefaultEntryPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart/zv.desktop"_s;
}

QString DefaultLauncher() { return PathUtil::GetProgramDir() + u"zv"_s; }

bool EntryExists(const QString& entry) { return QFileInfo::exists(entry); }

QByteArray EntryText(const QString& launcher) {
  if (launcher.contains(u'\n') || launcher.contains(u'\r')) return {};
  return "[Desktop Entry]\nType=Application\nName=ZV\nExec=" + QuotedExec(launcher).toUtf8() + '\n';
}

bool WriteEntry(const QString& entry, const QString& launcher) {
  const QByteArray text = EntryText(launcher);
  if (text.isEmpty() || !QDir().mkpath(QFileInfo(entry).absolutePath())) return false;
  QSaveFile file(entry);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text);
  return file.commit();
}

bool RemoveEntry(const QString& entry) { return !QFileInfo::exists(entry) || QFile::remove(entry); }

}  // namespace homedeck::autostart
