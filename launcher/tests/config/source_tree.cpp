/*
 * Loads C++ sources from disk and picks facts out of them with regular expressions and character
 * scans, without parsing the language. ReadSources makes the SourceFile records that the other
 * functions search: ReadIdentifiers goes through whole texts, EnclosingFunction and CallText take
 * a zero-based index into the lines. For a call found in a line, CallText gathers the text after
 * its parenthesis and Arguments splits that text.
 */
#include "source_tree.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace shipped {

namespace {

// The slashes on both sides make a whole folder name match: "chat/tests/a.cpp" is left out,
// "chat/contests/a.cpp" stays.
bool LeftOut(const QString& path) {
  return path.contains(u"/tests/"_s) || path.contains(u"/fuzz/"_s) || path.contains(u"/bench/"_s);
}

// Counts spaces only. An empty line gives 0, so callers must skip blank lines before they compare.
int Indentation(QStringView line) {
  int n = 0;
  while (n < line.size() && line[n] == u' ') ++n;
  return n;
}

// Words that can stand before a parenthesis just as a function name does; the head patterns
// capture them too, as in "if (x) {".
bool IsKeyword(const QString& word) {
  static const QStringList keywords{
      u"if"_s,       u"for"_s,     u"while"_s,    u"switch"_s,      u"return"_s,
      u"catch"_s,    u"else"_s,    u"do"_s,       u"sizeof"_s,      u"static_assert"_s,
      u"decltype"_s, u"alignof"_s, u"noexcept"_s, u"static_cast"_s, u"reinterpret_cast"_s};
  return keywords.contains(word);
}

}  // namespace

std::vector<SourceFile> ReadSources(const QString& root, const QStringList& folders) {
  std::vector<SourceFile> files;
  const QDir base(root);
  for (const QString& folder : folders) {
    QDirIterator it(base.filePath(folder), {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = base.relativeFilePath(it.next());
      if (LeftOut(path)) continue;
      QFile file(base.filePath(path));
      if (!file.open(QIODevice::ReadOnly)) continue;
      files.push_back({path, QString::fromUtf8(file.readAll()), {}});
      // Split only once the text is stored in the vector, so the views point into the stored
      // string. They survive the vector's growth and the sort, because moving a QString hands over
      // its buffer.
      files.back().lines = QStringView(files.back().text).split(u'\n');
    }
  }
  // Directory iteration has no fixed order; sorting makes results that depend on the first match
  // repeatable.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

QStringList SourceFolders(const QString& root) {
  QStringList folders;
  const QDir base(root);
  for (const QString& folder : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (folder.startsWith(u'.') || folder == u"build"_s) continue;
    QDirIterator it(base.filePath(folder), {u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    // One ".cpp" at any depth is enough; a folder with headers alone is not listed.
    if (it.hasNext()) folders << folder;
  }
  return folders;
}

Identifiers ReadIdentifiers(const std::vector<SourceFile>& files) {
  // Only line comments may stand between the opening brace and "iid", so the identifier has to be
  // the first member.
  static const QRegularExpression interfaceDecl(
      uR"re(struct\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{\s*(?://[^\n]*\n\s*)*static constexpr IID iid = "(\{[^"]+\})"_guid)re"_s);
  static const QRegularExpression constantDecl(
      uR"re(constexpr\s+(?:IID|GUID|CLSID)\s+(\w+)\s*=\s*"(\{[^"]+\})"_guid)re"_s);
  Identifiers ids;
  // Entered first, and emplace keeps an existing entry, so a declaration found later does not
  // replace it.
  ids.interfaces.emplace(u"IUnknown"_s, "{00000000-0000-0000-C000-000000000046}"_guid);
  for (const SourceFile& file : files) {
    for (auto it = interfaceDecl.globalMatch(file.text); it.hasNext();) {
      const auto m = it.next();
      if (const auto id = GUID::FromString(m.captured(2))) ids.interfaces.emplace(m.captured(1), *id);
    }
    for (auto it = constantDecl.globalMatch(file.text); it.hasNext();) {
      const auto m = it.next();
      if (m.captured(1) == u"iid"_s) continue;  // an interface's own member, not a constant
      if (const auto id = GUID::FromString(m.captured(2))) ids.constants.emplace(m.captured(1), *id);
    }
  }
  // `using IFoo = Template<IID_IFoo>;`: one interface template told apart by its identifier.
  static const QRegularExpression aliasDecl(uR"re(using\s+(\w+)\s*=\s*[\w:]+<\s*(\w+)\s*>\s*;)re"_s);
  // A second pass, because an alias may name a constant from a file that sorts after its own.
  for (const SourceFile& file : files) {
    for (auto it = aliasDecl.globalMatch(file.text); it.hasNext();) {
      const auto m = it.next();
      // Aliases of other templates end here: their argument is no known identifier constant.
      if (const auto c = ids.constants.find(m.captured(2)); c != ids.constants.end())
        ids.interfaces.emplace(m.captured(1), c->second);
    }
  }
  return ids;
}

QString Unqualified(const QString& name) {
  const qsizetype colon = name.lastIndexOf(u"::"_s);
  return colon < 0 ? name.trimmed() : name.mid(colon + 2).trimmed();
}

QString EnclosingFunction(const SourceFile& file, int index) {
  // A head that opens its body on the same line: "HRESULT Name(...) {".
  static const QRegularExpression oneLine(
      uR"re(^\s*(?:\[\[\w+\]\]\s*)?(?:[\w:<>,*&~]+\s+)+(?:\w+::)*(~?\w+)\s*\([^;{]*\)\s*(?:const\s*)?(?:override\s*)?\{)re"_s);
  // Needs no closing parenthesis or brace, so a head whose parameters run on to the next line is
  // found as well.
  static const QRegularExpression head(uR"re(^\s*(?:\[\[\w+\]\]\s*)?(?:[\w:<>,*&~]+\s+)*?(?:\w+::)*(~?\w+)\s*\()re"_s);
  // A named lambda: "const auto name = [...](...)".
  static const QRegularExpression lambda(uR"re(\b(\w+)\s*=\s*\[[^\]]*\]\s*\()re"_s);
  const QStringView line = file.lines[index];
  if (const auto m = lambda.match(line); m.hasMatch()) return m.captured(1);
  // "return" fits the pattern's place for a type, so such lines are ruled out by hand.
  if (const auto m = oneLine.match(line);
      m.hasMatch() && !IsKeyword(m.captured(1)) && !line.trimmed().startsWith(u"return"_s))
    return m.captured(1);
  const int indentation = Indentation(line);
  for (int j = index - 1; j >= 0; --j) {
    const QStringView above = file.lines[j];
    const QStringView trimmed = above.trimmed();
    // Lines as deep as the starting line or deeper cannot enclose it. A starting line at column
    // zero therefore ends with "?".
    if (trimmed.isEmpty() || Indentation(above) >= indentation) continue;
    if (trimmed.startsWith(u"//"_s) || trimmed.startsWith(u"return"_s)) continue;
    if (const auto m = lambda.match(above); m.hasMatch()) return m.captured(1);
    if (const auto m = head.match(above); m.hasMatch() && !IsKeyword(m.captured(1))) return m.captured(1);
    // An unmatched line at column zero closes the search, since anything further up belongs to
    // another definition.
    if (Indentation(above) == 0) break;
  }
  return u"?"_s;
}

bool IsComment(QStringView line) {
  const QStringView trimmed = line.trimmed();
  return trimmed.startsWith(u"//"_s) || trimmed.startsWith(u'*') || trimmed.startsWith(u"/*"_s);
}

// Splits at commas outside brackets and quotes: "a, f(b, c), d) + e" gives "a", "f(b, c)" and "d".
// An empty call gives one empty argument, not an empty list.
QStringList Arguments(const QString& text) {
  QStringList arguments;
  QString current;
  int depth = 0;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      current += c;
      // The character after a backslash is copied unseen, so an escaped quote does not end the
      // literal.
      if (c == u'\\' && i + 1 < text.size())
        current += text[++i];
      else if (c == u'"')
        quoted = false;
      continue;
    }
    if (c == u'"') quoted = true;
    // The '>' of "->" closes no bracket.
    const bool arrow = c == u'>' && i > 0 && text[i - 1] == u'-';
    if (c == u'(' || c == u'<' || c == u'[' || c == u'{') ++depth;
    if (!arrow && (c == u')' || c == u'>' || c == u']' || c == u'}')) {
      // A closing bracket at depth 0 is the call's own; the text after it is ignored.
      if (depth == 0) {
        arguments << current.trimmed();
        return arguments;
      }
      --depth;
    }
    if (c == u',' && depth == 0) {
      arguments << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  // Reached when the text ends before the call does; the last argument may then be cut short.
  arguments << current.trimmed();
  return arguments;
}

QString CallText(const SourceFile& file, int index, qsizetype from) {
  QString text = file.lines[index].mid(from).toString();
  // The space keeps words from two lines apart.
  for (int j = index + 1; j < file.lines.size() && j <= index + 2; ++j) text += u' ' + file.lines[j].toString();
  return text;
}

}  // namespace shipped
