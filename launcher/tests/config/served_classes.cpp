/*
 * Reads class tables out of source text and creates objects from built modules. ReadClassTables
 * cuts out a table's initialiser with Braced, splits it with Elements and turns an entry's
 * identifier into a GUID, through the known constants or the class's own body; entries it cannot
 * read go to the caller's list instead of being lost. Modules loads a library and creates an
 * object in it, and ExtensionOf asks such an object for the sink it provides at a point.
 */
#include "served_classes.h"

#include <QRegularExpression>

#include "interfaces/platform_core.h"

using namespace Qt::StringLiterals;

namespace shipped {

namespace {

// The text between the brace that opens at `open` and its partner.
QString Braced(const QString& text, qsizetype open) {
  // `open` must be the index of a '{'. From "{a{b}c}" with open 0 comes "a{b}c"; without a partner
  // the result is empty.
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    if (text[i] == u'{') ++depth;
    if (text[i] == u'}' && --depth == 0) return text.mid(open + 1, i - open - 1);
  }
  return {};
}

// The top-level elements of an initialiser list.
QStringList Elements(const QString& list) {
  // Only commas outside brackets separate: "{&A, u"x"}, H<B, C>(D)," gives two elements, and the
  // trailing comma adds no empty one.
  QStringList elements;
  QString current;
  int depth = 0;
  for (const QChar c : list) {
    if (c == u'{' || c == u'(' || c == u'<') ++depth;
    if (c == u'}' || c == u')' || c == u'>') --depth;
    if (c == u',' && depth == 0) {
      if (!current.trimmed().isEmpty()) elements << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.trimmed().isEmpty()) elements << current.trimmed();
  return elements;
}

// A class's own identifier constant ("static constexpr CLSID clsid = ..." in `name`'s body).
std::optional<GUID> ClassConstant(const std::vector<SourceFile>& files, const QString& name) {
  // An export mark (ZV_API, ZV_TEST_API) may stand between "class" and the name.
  const QRegularExpression head(uR"re(\bclass\s+(?:ZV_\w+\s+)?)re"_s + QRegularExpression::escape(name) +
                                uR"re(\b[^;{]*\{)re"_s);
  static const QRegularExpression constant(uR"re(static constexpr CLSID clsid = "(\{[^"]+\})"_guid)re"_s);
  for (const SourceFile& file : files) {
    const auto h = head.match(file.text);
    if (!h.hasMatch()) continue;
    // The head pattern ends at the class's opening brace, so the last matched character is where
    // Braced starts. A body without the constant does not end the search; later files are still
    // tried.
    if (const auto c = constant.match(Braced(file.text, h.capturedEnd() - 1)); c.hasMatch())
      return GUID::FromString(c.captured(1));
  }
  return std::nullopt;
}

}  // namespace

std::vector<ServedClass> ReadClassTables(const std::vector<SourceFile>& files, const Identifiers& ids,
                                         std::vector<Unexplained>& unreadable) {
  static const QRegularExpression table(uR"re(ServedClass\s+\w+\[\]\s*=\s*\{)re"_s);
  // {&CLSID_X, u"Name", creator, ...} or [Namespace::]Helper<Class>(CLSID_X, u"Name"[, u"ProgID"]).
  static const QRegularExpression braced(uR"re(^\{\s*&([\w:]+)\s*,\s*u"(\w+)"\s*,\s*(.+)\}$)re"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression helper(
      uR"re(^[\w:]+\s*<[^>]*>\s*\(\s*([\w:]+)\s*,\s*u"(\w+)"\s*(,\s*u"[\w.]+"\s*)?\)$)re"_s);
  std::vector<ServedClass> classes;
  for (const SourceFile& file : files) {
    for (auto it = table.globalMatch(file.text); it.hasNext();) {
      for (const QString& element : Elements(Braced(file.text, it.next().capturedEnd() - 1))) {
        QString identifier, name;
        bool creatable = true;
        if (const auto m = braced.match(element); m.hasMatch()) {
          identifier = m.captured(1), name = m.captured(2);
          // What follows the name starts with the creator; for "nullptr, 0" the first element is
          // nullptr and the class is marked as not creatable.
          creatable = Elements(m.captured(3)).value(0) != u"nullptr"_s;
        } else if (const auto h = helper.match(element); h.hasMatch()) {
          identifier = h.captured(1), name = h.captured(2);
        } else {
          unreadable.push_back({file.path, 0, {}, u"class table entry not understood: "_s + element.simplified()});
          continue;
        }
        std::optional<GUID> clsid;
        // The suffix has seven characters, so chopped(7) makes "ns::Foo::clsid" into "ns::Foo"
        // before the class's own constant is sought.
        if (identifier.endsWith(u"::clsid"_s))
          clsid = ClassConstant(files, Unqualified(identifier.chopped(7)));
        else if (const auto c = ids.constants.find(Unqualified(identifier)); c != ids.constants.end())
          clsid = c->second;
        if (!clsid) {
          unreadable.push_back({file.path, 0, name, u"class identifier not found: "_s + identifier});
          continue;
        }
        classes.push_back({*clsid, name, creatable, file.path});
      }
    }
  }
  return classes;
}

port::Module* Modules::module(const QString& fileName) {
  auto it = m_loaded.find(fileName);
  // A null from a failed load is stored too, so that file is not tried again by this object.
  if (it == m_loaded.end())
    it = m_loaded.emplace(fileName, port::Module::Load(port::ProgramFolder() + u'/' + fileName)).first;
  return it->second.get();
}

ComPtr<IUnknown> Modules::create(const QString& moduleFile, const CLSID& clsid, HRESULT* hr) {
  ComPtr<IUnknown> object;
  port::Module* loaded = module(moduleFile);
  const HRESULT result =
      loaded ? loaded->CreateInstance(clsid, uuidof<IUnknown>(), object.PutVoid()) : CO_E_DLLNOTFOUND;
  if (hr) *hr = result;
  // On failure the caller gets an empty pointer, whatever CreateInstance left in object; the
  // reason is in *hr if asked for.
  return SUCCEEDED(result) ? object : ComPtr<IUnknown>();
}

ComPtr<IUnknown> ExtensionOf(IUnknown* component, const GUID& point) {
  ComPtr<IIMComponent> asComponent;
  if (!component || FAILED(component->QueryInterface(asComponent.Put())) || !asComponent) return {};
  ComPtr<IUnknown> provider;
  if (FAILED(asComponent->GetExtension(point, GUID_NULL, nullptr, provider.Put())) || !provider) return {};
  ComPtr<IUnknown> sink;
  // The point's GUID serves twice: as the extension asked for above and as the interface the
  // provider must implement.
  if (FAILED(provider->QueryInterface(point, sink.PutVoid())) || !sink) return {};
  return sink;
}

}  // namespace shipped
