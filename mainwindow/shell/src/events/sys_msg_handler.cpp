/*
 * Turns system notices into queued items or immediate pop-ups, and follows the queued ones until
 * the user takes them. OnSysMsgNotice is the entry; an item it routes comes back first as
 * behaviour questions to QueryMsgBehavior, later in the array given to OnSysMsgTaken, which
 * unpacks the notice and shows it. The three sinks lead these calls to the handler, so they must
 * be registered while it lives and withdrawn before it goes.
 */
#include "events/sys_msg_handler.h"

#include "events/queued_notice.h"
#include "interfaces/data_route.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/notices.h"
#include "port/bstr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::events {

namespace {

// Ties the steps together: the queued item, both registrations and both filters use this one
// value, so a change in only one of them would cut queued notices off.
constexpr char16_t kSubTypeSysMsg[] = u"imsysmsg";

// Whether a stored switch is on; a switch that is not stored counts as its default.
bool Switch(IBaseData* config, LPCWSTR name, BOOL fallback) {
  // Set before the call because the result of GetBool is ignored.
  BOOL value = fallback;
  (void)config->GetBool(name, &value);
  return value != FALSE;
}

}  // namespace

CSysMsgHandler::CSysMsgHandler(std::unique_ptr<EventCore> core) : m_core(std::move(core)) {
  m_noticeSink = CreateMemberSink<CSysMsgEventSink<CSysMsgHandler>>(this);
  m_behaviorSink = CreateMemberSink<CMsgBehaviorQuerySink<CSysMsgHandler>>(this);
  m_takeSink = CreateMemberSink<CMsgChainTakeSink<CSysMsgHandler>>(this);
  // The query and take sinks get their call-backs before they are registered, so a call that
  // arrives during registration already finds its handler.
  m_behaviorSink->m_callback1 = &CSysMsgHandler::QueryMsgBehavior;
  m_behavior.SetConfig(m_behaviorSink.get());
  m_takeSink->m_callback1 = &CSysMsgHandler::OnSysMsgTaken;

  ComPtr<IBaseData> routeConfig;
  if (BaseData::CreateData(routeConfig.Put())) {
    (void)routeConfig->SetStr(u"route", u"kwp");
    (void)routeConfig->SetStr(u"level", u"98");
    (void)routeConfig->SetStr(u"subtype", kSubTypeSysMsg);
    (void)m_core->RegisterExtension(uuidof<IIMDataRouteReceiver>(), routeConfig.get(), m_behavior.GetQueryObject());
  }

  ComPtr<IBaseData> chainConfig;
  ComPtr<IBaseArray> info;
  ComPtr<IBaseData> entry;
  // Each test guards the next, since the entry lives in the array and the array in the config. If
  // one step fails, only the chain reader is left out; the notice sink is still registered.
  if (BaseData::CreateData(chainConfig.Put()) && SUCCEEDED(chainConfig->CreateArray(u"info", info.Put())) && info &&
      SUCCEEDED(info->CreateData(entry.Put())) && entry) {
    (void)entry->SetStr(u"maintype", u"system");
    (void)entry->SetStr(u"subtype", kSubTypeSysMsg);
    (void)m_core->RegisterExtension(uuidof<IIMMsgChainReader>(), chainConfig.get(), m_takeSink.get());
  }

  (void)m_core->RegisterExtension(uuidof<IIMSysMsgSink>(), nullptr, m_noticeSink.get());
  m_noticeSink->m_callback1 = &CSysMsgHandler::OnSysMsgNotice;
}

// Unregistering needs the same pointers that were registered, so it comes before any sink is
// released. The helper also lets go of the query sink before that sink is released.
CSysMsgHandler::~CSysMsgHandler() {
  (void)m_core->UnregisterExtension(uuidof<IIMDataRouteReceiver>(), m_behavior.GetQueryObject());
  m_behavior.SetConfig(nullptr);
  (void)m_core->UnregisterExtension(uuidof<IIMMsgChainReader>(), m_takeSink.get());
  (void)m_core->UnregisterExtension(uuidof<IIMSysMsgSink>(), m_noticeSink.get());
  ReleaseCallbackSink(m_takeSink);
  m_behavior.Clear();
  ReleaseCallbackSink(m_behaviorSink);
  ReleaseCallbackSink(m_noticeSink);
}

HRESULT CSysMsgHandler::OnSysMsgNotice(IBaseData* notice) {
  if (!notice) return S_OK;
  // A notice without the field keeps 0, matches neither branch and is dropped with S_OK.
  BYTE showType = 0;
  (void)notice->GetByte(u"cShowType", &showType);
  if (showType == 1) {
    DWORD id = 0;
    (void)notice->GetDword(u"dwMsgID", &id);
    // The message number becomes the item's key: dwMsgID 1234 gives "1234", and a notice without a
    // number gives "0".
    const ComPtr<IBaseData> item = NewSystemItem(id, QString::fromUtf16(kSubTypeSysMsg), notice);
    if (!item) return E_OUTOFMEMORY;
    (void)RouteSystemItem(*m_core, item.get());
  } else if (showType == 2) {
    if (const ComPtr<IPopTipMgr> tips = m_core->Service<IPopTipMgr>()) {
      ComPtr<ISysMsgTip> tip;
      (void)tips->ShowPopTip(notice, tip.Put());
    }
  }
  return S_OK;
}

HRESULT CSysMsgHandler::QueryMsgBehavior(LPCWSTR mainType, LPCWSTR subType, LPCWSTR, LPCWSTR behavior, BOOL* value,
                                         IBaseData*) {
  // Questions about other subtypes or other behaviours return with *value untouched, so this unit
  // takes no decision on them.
  if (ToQString(subType) != QStringView(kSubTypeSysMsg) || ToQString(behavior) != u"bMsgBehavior_PlaySound"_s)
    return S_OK;
  if (ToQString(mainType) == u"system"_s) {
    const ComPtr<IHomedeckSetting> settings = m_core->Service<IHomedeckSetting>();
    if (!settings) return S_OK;
    ComPtr<IBaseData> config;
    if (!BaseData::CreateData(config.Put())) return E_OUTOFMEMORY;
    (void)settings->GetSoundConfig(m_core->SelfUin(), config.get());
    // The user's switches decide: all sounds off, or the system-message sound off.
    QString file;
    // With nothing stored the defaults are FALSE and TRUE, so a configured file is played. With
    // bCloseAll stored as TRUE the first test fails and neither the other switch nor the file name
    // is read.
    if (!Switch(config.get(), u"bCloseAll", FALSE) && Switch(config.get(), u"bSysMsgStatus", TRUE) &&
        BaseData::GetStr(config.get(), u"bsSysMsgFile", file) && !file.isEmpty())
      (void)settings->PlaySoundFile(BStr(file).get(), FALSE, FALSE, FALSE);
  }
  // The sound of this item is settled here, played or silenced by the user's choice.
  if (value) *value = TRUE;
  return S_OK;
}

HRESULT CSysMsgHandler::OnSysMsgTaken(BSTR mainType, BSTR subType, BSTR, IBaseArray* items) {
  if (ToQString(mainType) != u"system"_s || ToQString(subType) != QStringView(kSubTypeSysMsg) || !items) return S_OK;
  UINT count = 0;
  if (FAILED(items->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    ComPtr<IBaseData> notice;
    // An item that cannot be read or holds no notice is skipped, and the rest are still shown.
    if (FAILED(items->GetData(i, item.Put())) || !item || FAILED(item->GetData(u"iMsgData", notice.Put()))) continue;
    const ComPtr<IPopTipMgr> tips = m_core->Service<IPopTipMgr>();
    if (!tips) continue;
    ComPtr<ISysMsgTip> tip;
    (void)tips->ShowPopTip(notice.get(), tip.Put());
  }
  return S_OK;
}

}  // namespace homedeck::events
