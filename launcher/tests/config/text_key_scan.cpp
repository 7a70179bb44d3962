/*
 * Collects the configuration keys that the sources ask for by matching calls of listed reader
 * functions. For each reader, Scanner goes through the files line by line and cuts out the key
 * argument of each call. Literals go straight into the result; other expressions are resolved
 * through the RunTimeKeys entries for the enclosing function. Sites without an entry end up as
 * unexplained, and entries that no site reached as unused.
 */
#include "text_key_scan.h"

#include <set>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace shipped {

namespace {

// Has no capture group of its own, so the patterns built from it can count theirs. It must be
// defined before kLiteral, which is put together from it at start-up.
const QString kKey = uR"re([A-Za-z][A-Za-z0-9_]*)re"_s;
// A literal as the sources write one: u"Key"_s, u"Key", "Key" or QStringLiteral("Key").
const QString kLiteral = uR"re((?:u|QStringLiteral\()?"()re"_s + kKey + uR"re()"(?:_s|\))?)re"_s;

// The keys an argument names when it is a literal, or a choice between two literals.
QStringList LiteralKeys(const QString& argument) {
  // Anchored at both ends, so a literal that is only part of an expression, such as u"Tab"_s + n,
  // counts as a run-time key.
  static const QRegularExpression single(u'^' + kLiteral + u'$');
  // For example, on ? u"A"_s : u"B"_s gives A and B. The condition may hold no quote or further
  // '?'.
  static const QRegularExpression choice(uR"re(^[^?"]+\?\s*)re"_s + kLiteral + uR"re(\s*:\s*)re"_s + kLiteral + u'$');
  if (const auto m = single.match(argument); m.hasMatch()) return {m.captured(1)};
  if (const auto m = choice.match(argument); m.hasMatch()) return {m.captured(1), m.captured(2)};
  return {};
}

// A parameter of a declaration ("const QString& key"), not an argument.
bool IsParameter(const QString& argument) {
  // Either a type with '&' or '*' and a name, or a listed plain type and a name. A lone variable
  // such as "key" fits neither and stays an argument.
  static const QRegularExpression parameter(
      uR"re(^(?:const\s+)?[\w:]+\s*[&*]+\s*\w+$|^(?:UINT|DWORD|int|bool|LONG|WORD)\s+\w+$)re"_s);
  return parameter.match(argument).hasMatch();
}

// The key-like literals of the braces that follow `name` in the text: a table's initialiser
// or a function's body.
std::optional<QStringList> TableKeys(const QString& text, const QString& name) {
  // No ';' may come between the name and the brace, so a plain use like "name(x);" is passed over.
  const QRegularExpression start(uR"re(\b)re"_s + QRegularExpression::escape(name) + uR"re(\b[^=;{]*=?\s*\{)re"_s);
  const auto m = start.match(text);
  if (!m.hasMatch()) return std::nullopt;
  int depth = 0;
  // Starts on the opening brace itself, which brings the depth to 1 before any closing brace is
  // counted.
  qsizetype end = m.capturedEnd() - 1;
  for (; end < text.size(); ++end) {
    if (text[end] == u'{') ++depth;
    if (text[end] == u'}' && --depth == 0) break;
  }
  // The whole literal must look like a key: from {u"Ok", u"a b"} only Ok is taken.
  static const QRegularExpression literal(uR"re(u"()re"_s + kKey + uR"re()")re"_s);
  QStringList keys;
  const QString body = text.mid(m.capturedEnd(), end - m.capturedEnd());
  for (auto it = literal.globalMatch(body); it.hasNext();) keys << it.next().captured(1);
  return keys;
}

// Borrows the files and both lists, which must outlive it. Since run() moves the result out, an
// object serves for one scan.
class Scanner {
 public:
  Scanner(const std::vector<SourceFile>& files, std::span<const TextReader> readers,
          std::span<const RunTimeKeys> runTimeKeys)
      : m_files(files), m_readers(readers), m_runTimeKeys(runTimeKeys) {}

  TextKeyScan run() {
    for (const TextReader& reader : m_readers) {
      const QString name = QRegularExpression::escape(QString::fromUtf16(reader.name));
      // A free function may carry namespaces but must not follow '.', '>' or a word character, so
      // object calls and longer names ending alike do not match.
      const QRegularExpression call(reader.member ? uR"re((?:->|\.)\s*)re"_s + name + uR"re(\s*\()re"_s
                                                  : uR"re((?<![\w.>])(?:\w+::)*)re"_s + name + uR"re(\s*\()re"_s);
      const QString plain = QString::fromUtf16(reader.name);
      for (const SourceFile& file : m_files) {
        if (reader.file && file.path != QString::fromUtf16(reader.file)) continue;
        if (!file.text.contains(plain)) continue;
        for (int i = 0; i < file.lines.size(); ++i) {
          if (!file.lines[i].contains(plain) || IsComment(file.lines[i])) continue;
          for (auto it = call.globalMatch(file.lines[i]); it.hasNext();) read(file, i, it.next().capturedEnd(), reader);
        }
      }
    }
    // Has to wait until every reader is done, because m_used fills up during the scan.
    for (const RunTimeKeys& entry : m_runTimeKeys)
      if (!m_used.contains(&entry)) m_result.unused.push_back(&entry);
    return std::move(m_result);
  }

 private:
  void read(const SourceFile& file, int i, qsizetype from, const TextReader& reader) {
    const QStringList arguments = Arguments(CallText(file, i, from));
    // value() gives an empty string when the call has fewer arguments, and the next line drops it.
    const QString argument = arguments.value(reader.keyArgument);
    if (argument.isEmpty() || IsParameter(argument)) return;  // a declaration, or no key at all
    const QStringList keys = LiteralKeys(argument);
    // emplace keeps the first kind stored for a key, so the order of the readers decides when two
    // of them read it.
    for (const QString& key : keys) m_result.keys.emplace(key, reader.kind);
    if (keys.isEmpty()) runTime(file, i, reader.kind);
  }

  void runTime(const SourceFile& file, int i, ValueKind kind) {
    const QString function = EnclosingFunction(file, i);
    bool listed = false;
    // Goes on after a match: a function may have several entries, and their keys add up.
    for (const RunTimeKeys& entry : m_runTimeKeys) {
      if (file.path != QString::fromUtf16(entry.file) || function != QString::fromUtf16(entry.function)) continue;
      listed = true;
      // Marked even if the entry yields no keys, as a forwarder does.
      m_used.insert(&entry);
      for (const QString& key : keysOf(entry)) m_result.keys.emplace(key, kind);
    }
    // The index counts from 0, the reported line from 1.
    if (!listed) m_result.unexplained.push_back({file.path, i + 1, function, file.lines[i].trimmed().toString()});
  }

  QStringList keysOf(const RunTimeKeys& entry) {
    const QString source = entry.source ? QString::fromUtf16(entry.source) : QString();
    switch (entry.from) {
      case RunTimeKeys::From::Table: {
        // "chat/a.cpp:kNames" splits into file and name. Without a colon the index is -1, so
        // mid(0) takes the whole source as the name.
        const qsizetype colon = source.lastIndexOf(u':');
        const QString path = colon < 0 ? QString::fromUtf16(entry.file) : source.left(colon);
        for (const SourceFile& f : m_files) {
          if (f.path != path) continue;
          if (const auto keys = TableKeys(f.text, source.mid(colon + 1)); keys && !keys->isEmpty()) return *keys;
        }
        m_result.unexplained.push_back(
            {QString::fromUtf16(entry.file), 0, QString::fromUtf16(entry.function), u"no table "_s + source});
        return {};
      }
      case RunTimeKeys::From::Numbered: {
        QStringList keys;
        // The last number is included: prefix "Tab" with last 2 gives Tab0, Tab1 and Tab2.
        for (int n = 0; n <= entry.last; ++n) keys << source + QString::number(n);
        return keys;
      }
      case RunTimeKeys::From::Listed:
        // Nothing is trimmed, so a space beside a comma would become part of the key.
        return source.split(u',');
      // These entries add no keys; they only account for the site.
      case RunTimeKeys::From::Caller:
      case RunTimeKeys::From::Deployment:
      case RunTimeKeys::From::NotAText:
        return {};
    }
    return {};
  }

  const std::vector<SourceFile>& m_files;
  std::span<const TextReader> m_readers;
  std::span<const RunTimeKeys> m_runTimeKeys;
  std::set<const RunTimeKeys*> m_used;
  TextKeyScan m_result;
};

}  // namespace

// The result's unused list points into runTimeKeys, so those entries must outlive it.
TextKeyScan ScanTextKeys(const std::vector<SourceFile>& files, std::span<const TextReader> readers,
                         std::span<const RunTimeKeys> runTimeKeys) {
  return Scanner(files, readers, runTimeKeys).run();
}

}  // namespace shipped
