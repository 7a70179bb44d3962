/*
 * Rewrites path texts between backslash and disk form, splits them, and checks names, working on
 * the text alone without looking at the disk.
 */
#include "text_paths.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace renewkit {

namespace {

constexpr QChar kParentStepMarker = QChar(0x1);  // stands for a "..\" step while the path is rebuilt

QString CollapseBackslashes(const QString& text) {
  // The first two characters are copied as they are, so a leading double backslash survives.
  QString out = text.left(2);
  for (qsizetype i = 2; i < text.size(); ++i) {
    if (text[i] == u'\\' && out.endsWith(u'\\') && out.size() >= 2) continue;
    out += text[i];
  }
  return out;
}

qsizetype LastSeparator(const QString& path) { return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')); }

}  // namespace

QString NormalizePath(const QString& path) {
  QString text = path;
  text.replace(u'/', u'\\');
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks].isSpace()) ++blanks;
  text = CollapseBackslashes(text.mid(blanks));
  // Must come before the ".\" replacement, which would otherwise match inside "..\" and leave a
  // stray dot.
  text.replace(u"..\\"_s, QString(kParentStepMarker));
  text.replace(u".\\"_s, QString());
  QString out;
  for (const QChar c : text) {
    if (c != kParentStepMarker) {
      out += c;
      continue;
    }
    // Drops the separator before the step, so the search finds the one ahead of the removed
    // component: "C:\a\b\..\c" is cut to "C:\a\" and becomes "C:\a\c". With no earlier separator
    // everything so far goes.
    if (out.endsWith(u'\\')) out.chop(1);
    const qsizetype cut = out.lastIndexOf(u'\\');
    out.truncate(cut < 0 ? 0 : cut + 1);
  }
  return out;
}

QString DirectoryPart(const QString& path) {
  QString text = path;
  text.replace(u'/', u'\\');
  return text.left(text.lastIndexOf(u'\\') + 1);
}

QString FileNamePart(const QString& path) { return path.mid(LastSeparator(path) + 1); }

QString ToDiskPath(const QString& path) {
  QString text = path;
  return text.replace(u'\\', u'/');
}

bool IsContainedName(const QString& name) {
  if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\')) return false;
  if (name.size() >= 2 && name[1] == u':') return false;
  const QStringList steps = ToDiskPath(name).split(u'/');
  for (const QString& step : steps) {
    // Splitting keeps empty steps, so "a//b" and a trailing separator are refused too.
    if (step.isEmpty() || step == u"." || step == u"..") return false;
  }
  return true;
}

}  // namespace renewkit
