// Path parts, path validity rules and alias paths.
#include "shared/path_util.h"

#include <array>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace PathUtil {
namespace {

constexpr qsizetype kMaxPath = 260;
constexpr qsizetype kMaxComponent = 256;
constexpr char16_t kForbidden[] = u"\\?|><:/*\"";
// Counted in UTF-8 bytes, while the two limits above count UTF-16 units.
constexpr qsizetype kMaxSafeNameUtf8 = 255;

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

qsizetype LastSeparator(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (IsSeparator(path[i])) return i;
  return -1;
}

qsizetype FirstSeparator(const QString& path) {
  for (qsizetype i = 0; i < path.size(); ++i)
    if (IsSeparator(path[i])) return i;
  return -1;
}

// Expects lower-case text. "com1" to "com9" and "lpt1" to "lpt9" match, "com0" and "com10" do not.
bool IsReservedDeviceName(const QString& lowered) {
  static const std::array<QString, 5> fixed = {u"con"_s, u"prn"_s, u"aux"_s, u"clock$"_s, u"nul"_s};
  for (const QString& name : fixed)
    if (lowered == name) return true;
  if (lowered.size() == 4 && (lowered.startsWith(u"com"_s) || lowered.startsWith(u"lpt"_s)))
    return lowered[3] >= u'1' && lowered[3] <= u'9';
  return false;
}

QString TrimEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

// Whether the name's base, as the run-time path splitter sees it (before the last '.', then
// before the first '.' unless that dot starts the name), is a reserved device name.
bool HasReservedBase(const QString& name) {
  const QString lowered = name.trimmed().toLower();
  // "Aux.tar.gz" is cut to "aux.tar" and then to "aux", which is reserved; ".aux.txt" is cut to
  // ".aux" and stays, since its first dot is at 0.
  const qsizetype lastDot = lowered.lastIndexOf(u'.');
  QString base = lastDot < 0 ? lowered : lowered.left(lastDot);
  const qsizetype firstDot = base.indexOf(u'.');
  if (firstDot > 0) base = base.left(firstDot);
  // "con .txt" leaves "con " here, so the blank has to go before the comparison.
  return IsReservedDeviceName(TrimEnd(base));
}

// Also true for an empty name, which SafeBaseName relies on.
bool IsOnlyDotsAndBlanks(const QString& name) {
  for (QChar c : name)
    if (c != u'.' && !c.isSpace()) return false;
  return true;
}

// The longest start of `text` of whole characters (a surrogate pair stays whole) whose UTF-8
// form fits in `limit` bytes.
QString LeftUtf8(const QString& text, qsizetype limit) {
  qsizetype bytes = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i].unicode();
    const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    // "a" takes one byte, "é" two, "中" three and a surrogate pair four, so a limit of 255 holds 85
    // characters like "中". A lone surrogate counts as three.
    const qsizetype width = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (bytes + width > limit) break;
    bytes += width;
    i += pair ? 2 : 1;
  }
  return text.left(i);
}

// Trims after the cut, because the cut itself can leave a blank at the end; trimming only
// shortens, so the limit still holds.
QString FitSafeName(const QString& name) { return LeftUtf8(name, kMaxSafeNameUtf8).trimmed(); }

}  // namespace

// Trailing separators are skipped first, so "a/b/" and "a/b" both give "a/". The result keeps its
// last separator and is empty when no parent remains.
QString GetDirName(const QString& path) {
  qsizetype end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  const qsizetype sep = LastSeparator(path.left(end));
  return sep < 0 ? QString() : path.left(sep + 1);
}

QString GetFileName(const QString& path) { return path.mid(LastSeparator(path) + 1); }

QString GetFileTitle(const QString& path) {
  const qsizetype sep = LastSeparator(path);
  const qsizetype dot = path.lastIndexOf(u'.');
  // In "a.b/c" the dot belongs to the folder. A name without a dot gives an empty title, not the
  // name itself; "a/b.tar.gz" gives "b.tar".
  if (dot < 0 || dot < sep) return {};
  return path.mid(sep + 1, dot - sep - 1);
}

QString GetFileExt(const QString& path) {
  if (path.isEmpty() || IsSeparator(path.back())) return {};
  const QString name = GetFileName(path);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

int ToSlashes(QString& path) {
  int count = 0;
  for (QChar& c : path) {
    if (c == u'\\') {
      c = u'/';
      ++count;
    }
  }
  return count;
}

QString NormalizeSeparators(const QString& path) {
  QString out;
  out.reserve(path.size());
  qsizetype i = 0;
  // A leading run of two or more separators (a network path) stays two.
  qsizetype lead = 0;
  while (lead < path.size() && IsSeparator(path[lead])) ++lead;
  if (lead >= 2) {
    out.append(u"//"_s);
    i = lead;
  }
  for (; i < path.size(); ++i) {
    if (IsSeparator(path[i])) {
      // Looking at the end of the output folds a run of mixed separators into one slash, and also
      // keeps the leading pair from growing.
      if (!out.endsWith(u'/')) out.append(u'/');
    } else {
      out.append(path[i]);
    }
  }
  return out;
}

bool IsValidFileName(const QString& name) {
  if (name.isEmpty() || name.size() >= kMaxPath) return false;
  QString withoutDots = name;
  // Refuses names made of dots and blanks alone, "." and ".." among them. IsValidPath and
  // IsSafeRelativePath depend on this to stop such components.
  withoutDots.remove(u'.');
  if (withoutDots.trimmed().isEmpty()) return false;
  for (const char16_t* f = kForbidden; *f; ++f)
    if (name.contains(QChar(*f))) return false;
  // Blanks at the ends count towards the limit of 259 units above, but not towards this one.
  if (name.trimmed().size() > kMaxComponent) return false;
  return !HasReservedBase(name);
}

bool IsValidPath(const QString& path) {
  if (path.isEmpty() || path.size() >= kMaxPath) return false;
  if (path.front().isSpace() || path.back().isSpace()) return false;
  const qsizetype colon = path.indexOf(u':');
  if (colon >= 0) {
    // A colon is accepted only once and only before the first separator: "C:/a" passes, "C:a" and
    // "a/b:c" do not.
    const qsizetype sep = FirstSeparator(path);
    if (sep < 0 || sep < colon) return false;
    if (path.count(u':') > 1) return false;
  }
  QString rest = path;
  // The colon has been checked by now and must go, as IsValidFileName forbids it: "C:/a" is tested
  // as "C" and "a".
  rest.remove(u':');
  ToSlashes(rest);
  for (const QString& component : rest.split(u'/', Qt::SkipEmptyParts))
    if (!IsValidFileName(component)) return false;
  return true;
}

bool IsSafeRelativePath(const QString& path) {
  if (path.isEmpty()) return false;
  const QString trimmed = path.trimmed();
  // These are plain substring tests, so a harmless "a/..b" is refused as well. A bare ".." matches
  // none of them and is caught by IsValidPath.
  for (const QString& climb : {u"\\.."_s, u"/.."_s, u"..\\"_s, u"../"_s, u"*"_s, u"?"_s})
    if (trimmed.contains(climb)) return false;
  // A drive or alias prefix, or a leading separator, would make the rest absolute.
  if (trimmed.contains(u':') || (!trimmed.isEmpty() && IsSeparator(trimmed.front()))) return false;
  // Gets the untrimmed path, so blanks at either end are refused here.
  return IsValidPath(path);
}

QString SafeBaseName(const QString& name) {
  // Folders are dropped before the replacement, so "a/b?.txt" becomes "b_.txt" and not "a_b_.txt".
  QString base = GetFileName(name);
  for (QChar& c : base)
    if (c.category() == QChar::Other_Control || QStringView(kForbidden).contains(c)) c = u'_';
  base = FitSafeName(base);
  if (IsOnlyDotsAndBlanks(base)) return u"_"_s;
  // "con.txt" becomes "_con.txt". The extra character can push the name over the byte limit, hence
  // the second fitting.
  if (HasReservedBase(base)) base = FitSafeName(u'_' + base);
  return base;
}

bool SplitAliasPath(const QString& path, QString& prefix, QString& rest) {
  const qsizetype colon = path.indexOf(u':');
  // A colon at index 1 is a drive letter, not an alias. Both outputs stay untouched on this
  // return, which AliasRest uses to tell the cases apart.
  if (colon < 2) return false;
  prefix = path.left(colon + 1);
  QString after = path.mid(colon + 1);
  // One separator after the colon belongs to the alias; two are kept (and then refused).
  if (!after.isEmpty() && IsSeparator(after[0]) && !(after.size() > 1 && IsSeparator(after[1]))) after.remove(0, 1);
  rest = NormalizeSeparators(after);
  return IsSafeRelativePath(rest);
}

namespace {
QString AliasRest(const QString& path) {
  QString prefix;
  QString rest;
  if (path.isEmpty()) return {};
  // The result is ignored on purpose of display parts: an unsafe rest is still split, and only an
  // empty prefix means there was no alias.
  SplitAliasPath(path, prefix, rest);
  return prefix.isEmpty() ? path : rest;
}
}  // namespace

QString GetAliasFileName(const QString& path) { return GetFileName(AliasRest(path)); }
QString GetAliasFileTitle(const QString& path) { return GetFileTitle(AliasRest(path)); }
QString GetAliasFileExt(const QString& path) { return GetFileExt(AliasRest(path)); }

}  // namespace PathUtil
