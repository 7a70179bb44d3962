/*
 * Splits, joins, compares and checks path texts, and creates or deletes directory trees on disk.
 * The text routines mostly turn backslashes into slashes first, so that one search for '/' finds
 * either separator. The checks build on each other: a relative path must pass the path text check,
 * which in turn runs the file name check on each component. The two directory routines call
 * themselves, one up towards the root and the other down the tree.
 */
#include "path/storage_path.h"

#include <array>

#include "port/directory_reader.h"

using namespace Qt::StringLiterals;

namespace StoragePath {
namespace {

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

QString WithSlashes(QString path) { return path.replace(u'\\', u'/'); }

constexpr qsizetype kMaxPath = 260;

}  // namespace

QString NormalizeSeparators(const QString& path) {
  // "a\\/b//c" comes out as "a/b/c": the first separator of a run is written as '/' and the rest
  // are dropped.
  QString out;
  out.reserve(path.size());
  bool inRun = false;
  for (const QChar c : path) {
    if (IsSeparator(c)) {
      if (!inRun) out += u'/';
      inRun = true;
    } else {
      out += c;
      inRun = false;
    }
  }
  return out;
}

QString JoinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + u'/' + name;
}

void AppendSeparator(QString& path) {
  if (path.isEmpty() || path.back() != u'/') path += u'/';
}

QString GetLastComponent(const QString& path) {
  const QString p = WithSlashes(path);
  // With no separator lastIndexOf gives -1, so mid(0) returns the whole text.
  return p.mid(p.lastIndexOf(u'/') + 1);
}

QString GetParentDir(const QString& path) {
  // "/a/b/" is cut to "/a/b" and gives "/a"; "/a" has its last slash at 0 and gives an empty text.
  QString p = WithSlashes(path);
  while (p.endsWith(u'/')) p.chop(1);
  const qsizetype slash = p.lastIndexOf(u'/');
  return slash < 0 ? QString() : p.left(slash);
}

int ComparePath(const QString& a, const QString& b) { return WithSlashes(a).compare(WithSlashes(b)); }

bool IsAbsolute(const QString& path) { return !path.isEmpty() && IsSeparator(path.front()); }

BOOL CreateDirectoryChain(const QString& path) {
  QString p = WithSlashes(path);
  while (p.endsWith(u'/')) p.chop(1);
  if (p.isEmpty()) return 1;  // the file-system root
  // Something that exists but is not a directory ends the chain with 0.
  if (const auto info = port::Stat(p)) return info->IsDirectory() ? 1 : 0;
  const qsizetype slash = p.lastIndexOf(u'/');
  if (slash < 0) return 0;
  // The result can be ignored: if the parent is still missing, making this directory fails too and
  // the check below returns 0. A slash at 0 means the parent is the root, which needs no creating.
  if (slash > 0) (void)CreateDirectoryChain(p.left(slash));
  if (port::MakeDirectory(p)) return 1;
  const auto info = port::Stat(p);  // made meanwhile by someone else
  return info && info->IsDirectory() ? 1 : 0;
}

BOOL DeleteDirectoryTree(const QString& path) {
  {
    // The reader has its own block so that it is destroyed before the directory itself is removed.
    port::DirectoryReader reader(path);
    while (const auto entry = reader.Next()) {
      // Following "." or ".." would recurse into this directory again or climb out of it.
      if (entry->name == u"."_s || entry->name == u".."_s) continue;
      const QString child = JoinPath(path, entry->name);
      bool removed = false;
      if (port::IsSymbolicLink(child))
        removed = port::RemoveLinkOnly(child);  // never follow a link out of the tree
      else if (entry->info.IsDirectory())
        removed = DeleteDirectoryTree(child) != 0;
      else
        removed = port::RemoveFile(child);
      if (!removed) return 0;
    }
  }
  return port::RemoveDirectory(path) ? 1 : 0;
}

BOOL IsValidFileName(const QString& name) {
  if (name.isNull() || name.size() >= kMaxPath) return 0;
  // Dots and blanks are removed only for this test: "..." or ". ." leaves nothing and is refused.
  QString stripped = name;
  stripped.remove(u'.');
  stripped = stripped.trimmed();
  if (stripped.isEmpty()) return 0;
  static constexpr char16_t kForbidden[] = u"\\?|><:/*\"";
  for (const QChar c : stripped) {
    if (QStringView(kForbidden).contains(c)) return 0;
    // A control character (NUL above all) would cut or garble the name on disk.
    if (c.unicode() < 0x20) return 0;
  }
  const QString lower = name.trimmed().toLower();
  if (lower.size() > 256) return 0;
  // The file-name part as a path splitter sees it: up to the last dot, then up to the
  // first dot unless that dot leads the name.
  const qsizetype lastDot = lower.lastIndexOf(u'.');
  // "con.tar.gz" becomes "con.tar" and then "con", which is refused, while "console.txt" becomes
  // "console" and passes.
  QString base = lastDot < 0 ? lower : lower.left(lastDot);
  const qsizetype firstDot = base.indexOf(u'.');
  if (firstDot > 0) base.truncate(firstDot);
  while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
  static const std::array<QString, 23> kDevices = {u"con"_s,  u"prn"_s,  u"aux"_s,  u"clock$"_s, u"nul"_s,  u"com1"_s,
                                                   u"com2"_s, u"com3"_s, u"com4"_s, u"com5"_s,   u"com6"_s, u"com7"_s,
                                                   u"com8"_s, u"com9"_s, u"lpt1"_s, u"lpt2"_s,   u"lpt3"_s, u"lpt4"_s,
                                                   u"lpt5"_s, u"lpt6"_s, u"lpt7"_s, u"lpt8"_s,   u"lpt9"_s};
  for (const QString& device : kDevices)
    if (base == device) return 0;
  return 1;
}

BOOL IsValidPathText(const QString& path) {
  if (path.isNull() || path.size() >= kMaxPath) return 0;
  if (path.trimmed().size() != path.size()) return 0;
  const QString p = WithSlashes(path);
  // No drive letters on Linux: a colon has no place in a path text.
  if (p.contains(u':')) return 0;
  // Empty parts are skipped, so a leading slash or a doubled one does not make the text invalid.
  for (const QString& component : p.split(u'/', Qt::SkipEmptyParts))
    if (!IsValidFileName(component)) return 0;
  return 1;
}

BOOL IsValidRelativePath(const QString& path) {
  if (path.isNull()) return 0;
  const QString trimmed = path.trimmed();
  // A bare ".." contains none of these patterns; it is refused later by IsValidFileName, since
  // nothing remains without its dots.
  for (const QString& bad : {u"\\.."_s, u"/.."_s, u"..\\"_s, u"../"_s, u"*"_s, u"?"_s})
    if (trimmed.contains(bad)) return 0;
  return IsValidPathText(path);
}

}  // namespace StoragePath
