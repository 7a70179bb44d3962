/*
 * Edits two small text files, an INI file and a list of files to delete. Both are read whole,
 * changed as a list of lines in memory and written back whole. ReadLines and WriteLines do the
 * conversion between code page 936 with CRLF and plain QString lines.
 */
#include "services/upgrade_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "port/codepage.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace kernel::upgrade {

namespace {

QStringList ReadLines(const QString& path) {
  QFile file(path);
  // A missing file reads as no lines, which lets WriteProfileString build it from nothing.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = port::FromCp936(file.readAll());
  text.remove(u'\r');
  QStringList lines = text.split(u'\n');
  // The final line break leaves an empty last piece: "a\r\nb\r\n" splits into a, b and an empty
  // text, which is not a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

bool WriteLines(const QString& path, const QStringList& lines) {
  // QSaveFile replaces the target only on a successful commit, so a failed write leaves the old
  // file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (const QString& line : lines) {
    file.write(port::ToCp936(line));
    file.write("\r\n");
  }
  return file.commit();
}

bool IsSection(const QString& line, const QString& section) {
  const QString trimmed = line.trimmed();
  return trimmed.startsWith(u'[') && trimmed.endsWith(u']') &&
         trimmed.mid(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
}

bool IsKey(const QString& line, const QString& key) {
  const qsizetype eq = line.indexOf(u'=');
  // A line that begins with "=" has no key. In ";name=1" the key is ";name", so a commented-out
  // entry does not match.
  return eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

}  // namespace

bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value) {
  QStringList lines = ReadLines(path);
  const QString entry = key + u'=' + value;
  qsizetype at = -1;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (IsSection(lines[i], section)) {
      at = i;
      break;
    }
  if (at < 0) {
    lines << u"[%1]"_s.arg(section) << entry;
    return WriteLines(path, lines);
  }
  qsizetype end = at + 1;
  // Looks for the key up to the next section or the end of the file. For [A], x=1, [B], adding y
  // to A stops at index 2 and inserts the entry there, just before [B].
  while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) {
    if (IsKey(lines[end], key)) {
      lines[end] = entry;
      return WriteLines(path, lines);
    }
    ++end;
  }
  lines.insert(end, entry);
  return WriteLines(path, lines);
}

int CleanGarbageList(const QString& listPath, const QString& installFolder) {
  if (!QFileInfo::exists(listPath)) return 0;
  // The closing slash keeps a neighbour such as C:/App2 from passing as part of C:/App.
  const QString root = QDir::cleanPath(installFolder) + u'/';
  QStringList left;
  int deleted = 0;
  for (QString line : ReadLines(listPath)) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    line.replace(u'\\', u'/');
    // Resolves ".." before the folder check: C:/App/../x becomes C:/x and no longer begins with
    // the root.
    const QString path = QDir::cleanPath(line);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) continue;
    // The list is a file on disk: it may only make us delete what belongs to the installation.
    if (!QDir::isAbsolutePath(path) || !path.startsWith(root)) {
      ModuleLog::Write(u"-", __LINE__, u"--", 2, u"RKLog", u"garbage outside the installation skipped: %s",
                       reinterpret_cast<const char16_t*>(path.utf16()));
      continue;
    }
    if (QFile::remove(path))
      ++deleted;
    else
      left << path;
  }
  // Files that could not be deleted stay listed, so the next call tries them again.
  if (left.isEmpty())
    (void)QFile::remove(listPath);
  else
    (void)WriteLines(listPath, left);
  return deleted;
}

}  // namespace kernel::upgrade
