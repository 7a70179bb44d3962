// Names and paths of received files.
#include "receiver/receive_paths.h"

#include <QStringList>

#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace peerway {
namespace {

constexpr qsizetype kMaxNameUtf8 = 255;

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// The extension of a name, with its dot; empty when it has none.
QString DottedExtension(const QString& name) {
  const QString extension = PathUtil::GetFileExt(name);
  return extension.isEmpty() ? QString() : u'.' + extension;
}

}  // namespace

bool IsSafeSavePath(const QString& path) {
  if (!PathUtil::IsValidFileName(PathUtil::GetAliasFileName(path))) return false;
  QString prefix;
  QString rest;
  (void)PathUtil::SplitAliasPath(path, prefix, rest);  // an unsafe rest is looked at all the same
  QString checked = prefix.isEmpty() ? path : rest;
  PathUtil::ToSlashes(checked);
  return !checked.split(u'/').contains(u".."_s);
}

bool HasSafeFileName(const QString& path) { return PathUtil::IsValidFileName(PathUtil::GetAliasFileName(path)); }

QString FolderOf(const QString& path) {
  qsizetype end = -1;
  for (qsizetype i = path.size() - 1; i >= 0 && end < 0; --i)
    if (IsSeparator(path[i])) end = i;
  if (end < 0) {
    const qsizetype colon = path.indexOf(u':');
    if (colon >= 2) end = colon;  // an alias of at least two characters
  }
  return path.left(end + 1);
}

QString StemOf(const QString& name) { return name.left(name.size() - DottedExtension(name).size()); }

QString FitName(const QString& stem, const QString& suffix) {
  QString fitted = stem;
  while (!fitted.isEmpty() && (fitted + suffix).toUtf8().size() > kMaxNameUtf8) {
    fitted.chop(1);
    if (!fitted.isEmpty() && fitted.back().isHighSurrogate()) fitted.chop(1);  // keep a pair whole
  }
  return fitted + suffix;
}

QString TemporaryPath(const QString& folder, const QString& finalName) {
  return folder + FitName(StemOf(finalName), u".tmp"_s);
}

QString NumberedName(const QString& name, int n) {
  return FitName(StemOf(name), u'(' + QString::number(n) + u')' + DottedExtension(name));
}

}  // namespace peerway
