/*
 * Finds, line by line with regular expressions, where source files ask the platform core for
 * something. ScanLookUps runs a Scanner once: scanCalls reads the identifier from calls of the
 * core's functions and of named forwarders, and scanTemplateIdentifiers checks the uuidof uses. A
 * site that resolves becomes a LookUp; one that needs explaining goes to explain, which either
 * credits a listed forwarder or records it as unexplained. Forwarders that were not credited are
 * reported at the end.
 */
#include "look_up_scan.h"

#include <algorithm>
#include <map>
#include <set>

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace shipped {

namespace {

// The core's own entry points: a call of one of these that names no interface is always a
// relay that must be listed.
const std::map<QString, Ask>& CoreFunctions() {
  static const std::map<QString, Ask> functions{
      {u"GetService"_s, Ask::Service},
      {u"QueryService"_s, Ask::Service},
      {u"CreateObject"_s, Ask::Object},
      {u"GetExtensionPoint"_s, Ask::Point},
      {u"CollectExtensionObjects"_s, Ask::Point},
      {u"RegisterExtension"_s, Ask::Registration},
  };
  return functions;
}

// A parameter in a declaration or definition ("REFIID riid", "I** service"), not an argument.
bool IsParameter(const QString& first) {
  // Matches "REFIID riid", "IFoo** out" and "Foo bar", but not "foo.Put()" or "&foo"; it looks at
  // the first argument's text alone.
  static const QRegularExpression parameter(
      uR"re(^(?:REFIID|REFGUID|REFCLSID|LPCWSTR|const\s|[\w:]+(?:<[^>]*>)?\s*\*+\s*\w+$|[\w:]+(?:<[^>]*>)?\s+\w+$))re"_s);
  return parameter.match(first).hasMatch();
}

class Scanner {
 public:
  Scanner(const std::vector<SourceFile>& files, const Identifiers& ids, std::span<const Forwarder> forwarders)
      : m_files(files), m_ids(ids), m_forwarders(forwarders) {
    m_names = CoreFunctions();
    // emplace keeps an existing entry, so a forwarder that shares a core function's name cannot
    // change what that name asks for.
    for (const Forwarder& f : forwarders)
      if (f.named) m_names.emplace(QString::fromUtf16(f.function), f.ask);
    QStringList alternatives;
    for (const auto& [name, ask] : m_names) alternatives << QRegularExpression::escape(name);
    // Group 1 is the function, group 2 the first template argument: "FindService<IFoo>(" gives
    // FindService and IFoo, "GetService(" leaves group 2 empty. The match ends just past the
    // opening parenthesis, where scanCalls starts reading arguments.
    m_call = QRegularExpression(uR"re(\b()re"_s + alternatives.join(u'|') +
                                uR"re()\s*(?:<\s*([\w:]+)\s*(?:,[^<>]*)?>)?\s*\()re"_s);
  }

  LookUpScan run() {
    for (const SourceFile& file : m_files) {
      for (int i = 0; i < file.lines.size(); ++i) {
        const QStringView line = file.lines[i];
        // Most lines name none of the functions: a plain search rules them out cheaply.
        const bool named =
            std::any_of(m_names.begin(), m_names.end(), [&](const auto& n) { return line.contains(n.first); });
        // uuidof is tested apart from the names, as it can stand on a line that calls none of
        // them.
        if ((!named && !line.contains(u"uuidof"_s)) || IsComment(line)) continue;
        if (named) scanCalls(file, i);
        scanTemplateIdentifiers(file, i);
      }
    }
    // The result points into the caller's span, which must outlive it.
    for (const Forwarder& f : m_forwarders)
      if (!m_used.contains(&f)) m_result.unusedForwarders.push_back(&f);
    return std::move(m_result);
  }

 private:
  void scanCalls(const SourceFile& file, int i) {
    const QStringView line = file.lines[i];
    for (auto it = m_call.globalMatch(line); it.hasNext();) {
      const auto m = it.next();
      const QString name = m.captured(1);
      const Ask ask = m_names.at(name);
      const bool core = CoreFunctions().contains(name);
      if (!m.captured(2).isEmpty()) {
        resolveOrExplain(file, i, ask, m.captured(2));
        continue;
      }
      const QString first = Arguments(CallText(file, i, m.capturedEnd())).value(0);
      if (first.isEmpty() || IsParameter(first)) continue;  // a declaration, or a call that names nothing
      static const QRegularExpression uuidOf(uR"re(^uuidof<\s*([\w:]+)\s*>\(\)$)re"_s);
      if (const auto u = uuidOf.match(first); u.hasMatch()) {
        resolveOrExplain(file, i, ask, u.captured(1));
        continue;
      }
      // Looked up as written, without the Unqualified step that interface names go through.
      if (const auto constant = m_ids.constants.find(first); constant != m_ids.constants.end()) {
        m_result.lookUps.push_back({ask, constant->second, first, file.path, i + 1});
        continue;
      }
      // Accepts a name or member path, with an optional & or Put: "&self->foo.PutVoid()" captures
      // "self->foo", of which "foo" is kept for the declaration search.
      static const QRegularExpression variable(uR"re(^&?\s*((?:\w+(?:\.|->))*\w+?)(?:\.Put(?:Void)?\(\))?$)re"_s);
      const auto v = variable.match(first);
      if (!v.hasMatch()) {
        if (core) explain(file, i);
        continue;
      }
      const QString var = v.captured(1).split(QRegularExpression(uR"re(\.|->)re"_s)).last();
      if (const auto type = declaredType(file, i, var)) {
        // A declared type that is no interface, such as void, names nothing; a core call must then
        // sit in a forwarder, while a call of a forwarder's name is passed over.
        if (m_ids.interfaces.contains(Unqualified(*type))) {
          resolveOrExplain(file, i, ask, *type);
          continue;
        }
        if (core) explain(file, i);
        continue;
      }
      // A bare identifier: an identifier handed on (a relay) when it is one of the function's
      // identifier parameters; for a forwarder's name anything else is some other call.
      if (core || isIdentifierParameter(file, i, var)) explain(file, i);
    }
  }

  void scanTemplateIdentifiers(const SourceFile& file, int i) {
    static const QRegularExpression uuidOf(uR"re(uuidof<\s*([\w:]+)\s*>)re"_s);
    for (auto it = uuidOf.globalMatch(file.lines[i]); it.hasNext();) {
      const auto m = it.next();
      if (!m_ids.interfaces.contains(Unqualified(m.captured(1)))) explain(file, i);
    }
  }

  void resolveOrExplain(const SourceFile& file, int i, Ask ask, const QString& name) {
    const auto found = m_ids.interfaces.find(Unqualified(name));
    if (found == m_ids.interfaces.end()) return explain(file, i);
    m_result.lookUps.push_back({ask, found->second, Unqualified(name), file.path, i + 1});
  }

  void explain(const SourceFile& file, int i) {
    const QString function = EnclosingFunction(file, i);
    // Both path and function must match, and the search stops at the first hit, so a second entry
    // for the same pair would be listed as unused.
    for (const Forwarder& f : m_forwarders) {
      if (file.path == QString::fromUtf16(f.file) && function == QString::fromUtf16(f.function)) {
        m_used.insert(&f);
        return;
      }
    }
    m_result.unexplained.push_back({file.path, i + 1, function, file.lines[i].trimmed().toString()});
  }

  // The type in the declaration of `var`: above the line in the file, or in a header of the
  // file's folder (members).
  std::optional<QString> declaredType(const SourceFile& file, int i, const QString& var) const {
    // Group 1 is a ComPtr's type, also for a later name in a list ("ComPtr<IFoo> a, foo"); group 2
    // is a raw pointer's, as in "IFoo** foo".
    const QRegularExpression declaration(
        uR"re((?:ComPtr<\s*([\w:]+)\s*>\s*&?\s*(?:\w+\s*,\s*)*|([\w:]+)\s*\*+\s*))re"_s +
        QRegularExpression::escape(var) + uR"re(\b)re"_s);
    const auto typeOf = [](const QRegularExpressionMatch& m) {
      return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    };
    // Searching upwards from the call makes the nearest declaration win over an equal name earlier
    // in the file.
    for (int j = i; j >= 0; --j)
      if (const auto m = declaration.match(file.lines[j]); m.hasMatch()) return typeOf(m);
    const QString folder = file.path.left(file.path.lastIndexOf(u'/') + 1);
    for (const SourceFile& other : m_files) {
      if (!other.path.endsWith(u".h"_s) || other.path.left(other.path.lastIndexOf(u'/') + 1) != folder) continue;
      if (const auto m = declaration.match(other.text); m.hasMatch()) return typeOf(m);
    }
    return std::nullopt;
  }

  static bool isIdentifierParameter(const SourceFile& file, int i, const QString& var) {
    const QRegularExpression parameter(uR"re((?:REFIID|REFGUID|REFCLSID|IID|GUID)\s*&?\s*)re"_s +
                                       QRegularExpression::escape(var) + uR"re(\b)re"_s);
    // Looks at the call's line and up to 40 above it, so a parameter list further up is not seen.
    for (int j = i; j >= 0 && j >= i - 40; --j)
      if (parameter.match(file.lines[j]).hasMatch()) return true;
    return false;
  }

  // Held by reference, so files and identifiers must outlive the scanner.
  const std::vector<SourceFile>& m_files;
  const Identifiers& m_ids;
  std::span<const Forwarder> m_forwarders;
  std::map<QString, Ask> m_names;
  QRegularExpression m_call;
  LookUpScan m_result;
  std::set<const Forwarder*> m_used;
};

}  // namespace

LookUpScan ScanLookUps(const std::vector<SourceFile>& files, const Identifiers& ids,
                       std::span<const Forwarder> forwarders) {
  return Scanner(files, ids, forwarders).run();
}

}  // namespace shipped
