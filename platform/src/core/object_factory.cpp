/*
 * Keeps a table from identifiers to a class id and module file, filled from the configuration, and
 * creates objects from it on request. The identifier has two roles: CreateObject looks up the
 * requested interface id as the key and then asks the new object for that same interface.
 */
#include "object_factory.h"

#include "common/common_util.h"
#include "config_file.h"
#include "core_log.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace core {

namespace {
const SectionTexts kObjectSectionTexts{u"CObjectFactory", u"objects结点最多有1个", u"取objects结点失败",
                                       u"没有找到object结点", u"取组件注册信息出错"};
}  // namespace

HRESULT CObjectFactory::LoadObjects(LPCWSTR baseFolder, IBaseData* config) {
  if (!config) return E_INVALIDARG;
  const QString base = QString::fromUtf16(baseFolder ? baseFolder : u"");
  // Set by the section callback and used by the entry callback, so the section has to be handled
  // before its entries.
  QString folder;
  const SectionResult result = ReadSection(
      config, u"objects", u"object", kObjectSectionTexts,
      [&](IBaseData* section) { folder = SectionFolder(base, section); },
      [&](IBaseData* entry) {
        const QString idText = ReadText(entry, u"id").value_or(QString());
        const auto id = ParseIdentifier(idText);
        if (!id) return LogLine(kObjectSectionTexts.tag, u"取组件id信息出错"_s);
        // The first entry with an id wins; a later duplicate is logged and skipped.
        if (m_objects.contains(*id)) return LogLine(kObjectSectionTexts.tag, u"组件的id %1 已存在"_s.arg(idText));
        const QString clsidText = ReadText(entry, u"clsid").value_or(QString());
        const auto clsid = ParseIdentifier(clsidText);
        if (!clsid) return LogLine(kObjectSectionTexts.tag, u"取组件clsid信息出错"_s);
        const auto dll = ReadText(entry, u"dllname");
        if (!dll) return LogLine(kObjectSectionTexts.tag, u"取组件%1的dllname字段出错"_s.arg(clsidText));
        m_objects.emplace(*id, Record{*clsid, folder + *dll});
      });
  // Faulty entries do not fail the load; only a refused section does.
  return result == SectionResult::Refused ? E_FAIL : S_OK;
}

HRESULT CObjectFactory::ClearObjects() {
  m_objects.clear();
  // From now on failed look-ups are no longer logged, as an empty table is expected.
  m_cleared = true;
  return S_OK;
}

HRESULT CObjectFactory::CreateObject(REFIID riid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  const auto it = m_objects.find(riid);
  if (it == m_objects.end()) {
    if (!m_cleared) LogFailedLookUp(LookUpKind::Object, riid, LookUpFailure::NotConfigured);
    return E_NOTFOUND;
  }
  // A copy, so the record stays valid even if the table changes while the module's code runs.
  const Record record = it->second;
  const HRESULT hr = CommonUtil::CreateFromModule(record.moduleFile, record.clsid, riid, object, nullptr);
  if (FAILED(hr)) {
    LogLine(u"Core", record.moduleFile + u'\t' + riid.ToString());
    LogFailedLookUp(LookUpKind::Object, riid, LookUpFailure::NotMade);
    return hr;
  }
  return S_OK;
}

}  // namespace core
