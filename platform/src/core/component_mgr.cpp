#include "component_mgr.h"

#include <vector>

#include "common/common_util.h"
#include "config_file.h"
#include "core_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
const SectionTexts kComponentSectionTexts{u"CComponentMgr", u"components结点最多有1个", u"取components结点失败",
                                          u"没有找到component结点", u"取组件注册信息出错"};

// The leading integer of the text, as the C runtime reads it: blanks, a sign, digits;
// anything unreadable gives 0.
LONG LeadingInt(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  qint64 value = 0;
  for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80; ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    if (value > 0x80000000LL) break;
  }
  if (negative) value = -value;
  return LONG(std::clamp<qint64>(value, INT32_MIN, INT32_MAX));
}
}  // namespace

bool LocaleNameLess::operator()(const QString& a, const QString& b) const {
  const int order = QString::localeAwareCompare(a, b);
  if (order != 0) return order < 0;
  return a < b;
}

HRESULT CComponentMgr::LoadComponents(const QString& baseFolder, IBaseData* config) {
  if (!config) return E_INVALIDARG;
  QString folder;
  const SectionResult result = ReadSection(
      config, u"components", u"component", kComponentSectionTexts,
      [&](IBaseData* section) { folder = SectionFolder(baseFolder, section); },
      [&](IBaseData* entry) {
        const auto name = ReadText(entry, u"clsname");
        if (!name) return LogLine(kComponentSectionTexts.tag, u"取组件clsname出错"_s);
        if (m_components.contains(*name)) return LogLine(kComponentSectionTexts.tag, u"%1已存在"_s.arg(*name));
        const auto clsid = ParseIdentifier(ReadText(entry, u"clsid").value_or(QString()));
        if (!clsid) return LogLine(kComponentSectionTexts.tag, u"取%1的clsid出错"_s.arg(*name));
        const auto dll = ReadText(entry, u"dllname");
        if (!dll) return LogLine(kComponentSectionTexts.tag, u"取%1的dllname字段出错"_s.arg(*name));
        Record record;
        record.exitOrder = LeadingInt(ReadText(entry, u"exit-order").value_or(QString()));
        record.clsid = *clsid;
        record.moduleFile = folder + *dll;
        m_components.emplace(*name, std::move(record));
      });
  return result == SectionResult::Refused ? E_FAIL : S_OK;
}

HRESULT CComponentMgr::CreateComponent(LPCWSTR name, REFIID riid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  const QString key = QString::fromUtf16(name ? name : u"");
  auto it = m_components.find(key);
  if (it == m_components.end()) return E_NOTFOUND;

  if (!it->second.component) {
    ComPtr<IIMObject> created;
    const HRESULT hr = CommonUtil::CreateFromModule(it->second.moduleFile, it->second.clsid, uuidof<IIMObject>(),
                                                    created.PutVoid(), nullptr);
    if (FAILED(hr) || !created) {
      LogLine(u"Core", u"创建%1失败%2"_s.arg(key, QString::number(LONG(hr))));
      return FAILED(hr) ? hr : E_FAIL;
    }
    // The record is filled before the start, so that a component that asks for its own
    // services while it starts is handed the same instance.
    it->second.component = created;
    if (FAILED(created->OnStart())) {
      // The start may have reached the platform core; find the record again.
      it = m_components.find(key);
      if (it != m_components.end() && it->second.component == created) it->second.component.reset();
      LogLine(u"CComponentMgr", u"%1 初始化失败"_s.arg(key));
      return E_FAIL;
    }
    it = m_components.find(key);
    if (it == m_components.end() || !it->second.component) return E_FAIL;
  }

  (void)it->second.component->QueryInterface(riid, object);
  return *object ? S_OK : E_FAIL;
}

void CComponentMgr::StopAll() {
  // Taken before any OnStop runs: a component started during the walk is not stopped by it.
  std::map<LONG, std::vector<ComPtr<IIMObject>>, std::greater<>> byExitOrder;
  for (const auto& [name, record] : m_components)
    if (record.component) byExitOrder[record.exitOrder].push_back(record.component);
  for (const auto& [order, components] : byExitOrder)
    for (const auto& component : components) (void)component->OnStop();
}

void CComponentMgr::ClearComponents() {
  // Released outside the table, so that a component's destructor may still call the core.
  auto components = std::move(m_components);
  m_components.clear();
  components.clear();
}

}  // namespace core
