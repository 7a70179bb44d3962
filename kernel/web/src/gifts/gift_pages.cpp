// The gift web page addresses (0x5105) and the catalogue address (0x5103) of the gift manager.

#include "gifts/gift_catalogue.h"
#include "gifts/gift_codecs.h"
#include "gifts/gift_helpers.h"
#include "gifts/gift_mgr.h"
#include "gifts/gift_paths.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace gifts {
namespace {

// Gives an empty string when the centre is absent, the call fails or the ticket is null, so
// callers cannot tell these cases apart and the page request is still sent with an empty ticket.
QString Ticket(const ServiceSource& services) {
  const auto centre = FindService<IIMCenter>(services);
  BSTR ticket = nullptr;
  if (!centre || FAILED(centre->GetTicket(&ticket)) || !ticket) return {};
  // fromUtf16 copies the characters up to the terminating zero, so the BSTR can be freed on the
  // next line while the returned text stays valid.
  const QString text = QString::fromUtf16(ticket);
  SysFreeString(ticket);
  return text;
}

}  // namespace

// Reads the catalogue version and the gift box address from the settings, then the stored
// gift items; E_FAIL without the global information storage or its aspect.
HRESULT CGiftMgr::OnStart() {
  // Settings are optional here: without them the version stays 0 and the gift box address stays
  // empty, and the start goes on.
  if (const ComPtr<IHomedeckSetting> settings = GiftTexts::Settings(m_services)) {
    (void)settings->GetGiftXmlFileVersion(&m_currentVersion);
    BStr url;
    if (SUCCEEDED(settings->GetPresentGiftUrl(url.put())) && url.get())
      m_pageUrls[GiftPage::kGiftBox - 1] = QString::fromUtf16(url.get());
  }
  const auto storage = FindService<IStkInfoStorage>(m_services);
  if (!storage ||
      FAILED(storage->GetAspect(BStr(u"GiftDomain"_s).get(), BStr(u"GiftAspect"_s).get(), m_aspect.put())) || !m_aspect)
    return E_FAIL;
  ComPtr<IBaseArray> items;
  UINT count = 0;
  // Failing to list the items does not fail the start. The aspect is already held, so GetGiftInfo
  // can still ask it, while m_stored stays empty.
  if (FAILED(m_aspect->GetAllData(items.put())) || !items || FAILED(items->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (FAILED(items->GetData(i, item.put())) || !item) continue;
    bool ok = false;
    const DWORD id = contacts::ReadStr(item.get(), u"id").toUInt(&ok);
    // Items whose id is not a decimal number are left out. If two items carry the same id, the
    // later one replaces the earlier.
    if (ok) m_stored[id] = item;
  }
  // A picture gone from disk makes the whole catalogue be fetched again.
  for (const auto& [id, item] : m_stored)
    if (!GiftPaths::HasPictureFile(item.get())) {
      // Version 0 is also what a forced update sends. One missing picture is enough, hence the
      // break; the fetch itself waits for the next UpdateGiftsInfo.
      m_currentVersion = 0;
      break;
    }
  return S_OK;
}

// ---- page addresses ------------------------------------------------------------------------

HRESULT CGiftMgr::RequestPageUrl(BYTE type, DWORD group, IKeyedSinkBase* sink) {
  // Waiters are keyed by page type, so one request per type is in flight at a time. A further
  // caller joins it, gets S_FALSE and is answered by the same reply or timeout.
  if (m_pageWaiters.IsPending(type)) {
    m_pageWaiters.AddSink(type, sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSGiftNetUrlCodec>(codec.put()))) return E_OUTOFMEMORY;
  request->SetByte(u"btGiftNetType", type);
  request->SetStr(u"bsTicket", BaseData::Wide(Ticket(m_services)));
  request->SetDword(u"dwGroupId", group);
  // The sink is registered only once the request has been sent. Added earlier, a refused send
  // would leave the type pending with no reply to clear it, and later calls would join a request
  // that does not exist. S_FALSE therefore has two meanings: joined, or refused with the sink not
  // kept.
  if (!GiftTexts::Send(GiftWire::kPageUrl, request.get(), codec.get(), m_adapter.get(), group)) return S_FALSE;
  m_pageWaiters.AddSink(type, sink);
  return S_OK;
}

HRESULT CGiftMgr::UpdateGiftBoxUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kGiftBox, 0, sink); }
HRESULT CGiftMgr::UpdateGiftDetailUrl(DWORD dwGroupId, IKeyedSinkBase* sink) {
  // The details page belongs to a group, so 0 is refused here; the other three pages pass 0
  // because they have none.
  if (dwGroupId == 0) return E_INVALIDARG;
  return RequestPageUrl(GiftPage::kDetails, dwGroupId, sink);
}
HRESULT CGiftMgr::UpdateDepositUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kDeposit, 0, sink); }
HRESULT CGiftMgr::UpdateWithdrawUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kWithdraw, 0, sink); }

// Reads the cache only and sends nothing. The type must be 1 to 4, since it is not checked before
// indexing: type 4 reads slot 3. S_OK with an empty string means no address has been received yet.
HRESULT CGiftMgr::CopyPageUrl(BYTE type, QString* out) const {
  if (!out) return E_INVALIDARG;
  *out = m_pageUrls[type - 1];
  return S_OK;
}
HRESULT CGiftMgr::GetGiftBoxUrl(QString* out) { return CopyPageUrl(GiftPage::kGiftBox, out); }
HRESULT CGiftMgr::GetGiftDetailUrl(QString* out) { return CopyPageUrl(GiftPage::kDetails, out); }
HRESULT CGiftMgr::GetDepositUrl(QString* out) { return CopyPageUrl(GiftPage::kDeposit, out); }
HRESULT CGiftMgr::GetWithdrawUrl(QString* out) { return CopyPageUrl(GiftPage::kWithdraw, out); }

void CGiftMgr::DoUpdateGiftNetUrl_OnRecvReply(IBaseData* reply, IBaseData* request) {
  // A reply without a return code reads as 0xFFFFFFFF and so counts as a server error, not as
  // success.
  const DWORD retCode = contacts::ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::ServerError;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
  // The type is taken from the request, not the reply. It selects both the cache slot and the
  // waiters to complete, so it must match the key used in RequestPageUrl.
  GiftTexts::CopyByte(request, result.get(), u"btGiftNetType");
  GiftTexts::CopyDword(reply, result.get(), u"dwRetCode");
  GiftTexts::CopyStr(reply, result.get(), u"strRetMsg");
  GiftTexts::CopyStr(reply, result.get(), u"bsGiftNetUrl");
  const BYTE type = contacts::ReadByte(result.get(), u"btGiftNetType", 0);
  const QString url = contacts::ReadStr(result.get(), u"bsGiftNetUrl");
  QString retText;
  if (retCode != 0) {
    retText = GiftTexts::ReturnCodeText(retCode);
    result->SetStr(u"@CallbackResult_strFailPrompt",
                   BaseData::Wide(u"提示:拉取礼物网页Url(%1type=%2)"_s.arg(retText, QString::number(type))));
  } else if (type >= GiftPage::kGiftBox && type <= GiftPage::kWithdraw) {
    // The cache is filled before the waiters are completed below, so a sink that calls the
    // matching getter from its callback sees the new address. Only the gift box address is also
    // written to the settings, from where OnStart reads it back.
    m_pageUrls[type - 1] = url;
    if (type == GiftPage::kGiftBox)
      if (const ComPtr<IHomedeckSetting> settings = GiftTexts::Settings(m_services))
        (void)settings->SetPresentGiftUrl(BStr(url).get());
  }
  GiftTexts::Log(u"GiftLog", {u"_DoUpdateGiftNetUrl_OnRecvReply拉取礼物网页Url"_s, u"{"_s,
                              GiftTexts::HexLine(u"dwRetCode", retCode), GiftTexts::TextLine(u"strRetMsg", retText),
                              u"btGiftNetType=%1 (1:礼物盒子 2:赠收详情 3:充值 4:提现)\r\n"_s.arg(type),
                              GiftTexts::TextLine(u"bsGiftNetUrl", url), u"}"_s});
  if (!m_pageWaiters.IsPending(type)) return;
  m_pageWaiters.CompleteKey(code, type, result.get());
}

// The request itself, with the prompt added, serves as the result. The cached address is left
// alone, so the getters go on returning the last one received.
void CGiftMgr::GiftNetUrl_OnTimeOut(IBaseData* request) {
  const BYTE type = contacts::ReadByte(request, u"btGiftNetType", 0);
  if (!m_pageWaiters.IsPending(type)) return;
  const QString text = u"更新礼物网页url超时（btGiftNetType=%1）"_s.arg(type);
  request->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
  GiftTexts::Log(u"GiftLog", {text});
  m_pageWaiters.CompleteKey(CallbackResult::TimeOut, type, request);
}

// ---- catalogue address ---------------------------------------------------------------------

HRESULT CGiftMgr::UpdateGiftsInfo(ISinkHelper* sink, BOOL bForce) {
  if (m_giftInfoWaiters.IsBusy()) {
    GiftTexts::Log(u"GiftLog", {u"嘘，正在UpdateGiftsInfo"_s});
    m_giftInfoWaiters.Add(sink);
    return S_FALSE;
  }
  GiftTexts::Log(u"GiftLog", {u"%1拉取礼物信息开始"_s.arg(bForce ? u"强制"_s : QString())});
  // The reset stays in the member, so later unforced updates also send 0 until the version is set
  // again.
  if (bForce) m_currentVersion = 0;
  // No sink is passed, because the caller wants the end of the whole update, not just the address
  // reply. It goes into m_giftInfoWaiters below instead.
  const HRESULT hr = UpdateGiftConfigFileUrl(m_currentVersion, nullptr);
  // S_FALSE is also the sender's refusal: only a request in flight will answer the sink.
  if (hr != S_OK && !(hr == S_FALSE && m_addressWaiters.IsBusy())) return FAILED(hr) ? hr : E_FAIL;
  m_giftInfoWaiters.Add(sink);
  return hr;
}

// Sends the caller's version to the server; the btNeedGetFlag in the reply then decides whether
// UpdateGiftConfigFileUrl_OnRecvReply starts a download. As with the page requests, the sink is
// added only after a successful send.
HRESULT CGiftMgr::UpdateGiftConfigFileUrl(DWORD dwConfigFileVer, ISinkHelper* sink) {
  if (m_addressWaiters.IsBusy()) {
    m_addressWaiters.Add(sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSGiftConfigUrlCodec>(codec.put()))) return E_OUTOFMEMORY;
  request->SetDword(u"dwConfigFileVer", dwConfigFileVer);
  if (!GiftTexts::Send(GiftWire::kConfigUrl, request.get(), codec.get(), m_adapter.get(), 0)) return S_FALSE;
  GiftTexts::Log(u"GiftLog", {u"UpdateGiftConfigFileUrl,拉取礼物配置文件URL"_s});
  m_addressWaiters.Add(sink);
  return S_OK;
}

void CGiftMgr::UpdateGiftConfigFileUrl_OnRecvReply(IBaseData* reply, IBaseData*) {
  const DWORD retCode = contacts::ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::Failed;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
  GiftTexts::CopyDword(reply, result.get(), u"dwRetCode");
  GiftTexts::CopyStr(reply, result.get(), u"strRetMsg");
  GiftTexts::CopyByte(reply, result.get(), u"btNeedGetFlag");
  GiftTexts::CopyDword(reply, result.get(), u"dwConfigFileVer");
  GiftTexts::CopyStr(reply, result.get(), u"bsConfigFileUrl");
  QString retText;
  if (retCode != 0) {
    retText = GiftTexts::ReturnCodeText(retCode);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(u"提示:拉取配置文件URL失败(%1)"_s.arg(retText)));
  }
  const BYTE needGet = contacts::ReadByte(result.get(), u"btNeedGetFlag", 0);
  const DWORD version = contacts::ReadDword(result.get(), u"dwConfigFileVer", 0);
  const QString url = contacts::ReadStr(result.get(), u"bsConfigFileUrl");
  GiftTexts::Log(
      u"GiftLog",
      {u"UpdateGiftConfigFileUrl_OnRecvReply拉取配置文件URL的应答"_s, u"{"_s, GiftTexts::HexLine(u"dwRetCode", retCode),
       GiftTexts::TextLine(u"strRetMsg", retText), GiftTexts::NumberLine(u"btNeedGetFlag", needGet),
       GiftTexts::NumberLine(u"dwConfigFileVer", version), GiftTexts::TextLine(u"bsConfigFileUrl", url), u"}"_s});
  // Address waiters are finished at this point whatever follows, as they asked only for the
  // address. The gift info waiters may have to wait for the download.
  m_addressWaiters.Complete(code, result.get());
  LONG outcome = CallbackResult::Failed;
  if (retCode == 0) {
    m_newVersion = version;
    m_configUrl = url;
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件ver=%1,url=%2"_s.arg(QString::number(version), url)});
    outcome = CallbackResult::Success;
    // Without the flag there is nothing to fetch, and the gift info waiters get Success at once.
    // With it, an equal version is merely logged and the download starts all the same.
    if (needGet) {
      if (version == m_currentVersion) GiftTexts::Log(u"DORASSERT", {u"为什么配置文件版本相同还提示要去下载？"_s});
      const HRESULT hr = HttpDownXmlFile();
      // Completing the waiters here as well would report the end before the catalogue has arrived.
      // Only when the download cannot start are they told Failed below.
      if (hr == S_OK || hr == S_FALSE) return;  // the download tells the waiters
      outcome = CallbackResult::Failed;
    }
  }
  m_giftInfoWaiters.Complete(outcome, nullptr);
}

void CGiftMgr::UpdateGiftConfigFileUrl_OnTimeOut(IBaseData* request) {
  const QString text = u"拉取礼物的配置文件Url地址超时"_s;
  GiftTexts::Log(u"GiftLog", {text});
  request->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
  m_addressWaiters.Complete(CallbackResult::TimeOut, request);
  // An update waiting for the catalogue depends on this address, so it ends with the same timeout;
  // otherwise m_giftInfoWaiters would stay busy and later updates would just join it.
  m_giftInfoWaiters.Complete(CallbackResult::TimeOut, request);
}

// ---- gift records --------------------------------------------------------------------------

HRESULT CGiftMgr::GetGiftInfo(DWORD dwGiftId, IBaseData** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Asks the storage aspect, not m_stored or m_new, so items of a freshly downloaded catalogue are
  // not looked up here. Without an aspect, as before OnStart, the answer is E_FAIL.
  if (!m_aspect || FAILED(m_aspect->GetData(dwGiftId, out))) return E_FAIL;
  return *out ? S_OK : E_FAIL;
}

HRESULT CGiftMgr::GetSpareGiftInfo(DWORD, IBaseData** out) {
  if (out) *out = nullptr;
  return E_FAIL;  // nothing fills the spare table
}

// Serves the catalogue address under kCatalogueKey and a gift's own address under its id. With
// gift 7 in both tables, the address from m_new wins, so a changed gift is fetched from its new
// place. An id in neither table leaves the output null and gives S_FALSE.
HRESULT CGiftMgr::GetDownloadUrl(DWORD dwKey, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (dwKey == kCatalogueKey) {
    if (!m_configUrl.isEmpty()) *out = BStr(m_configUrl).detach();
    return S_FALSE;
  }
  // The last downloaded catalogue first, then the stored items.
  for (const auto* table : {&m_new, &m_stored})
    if (const auto item = table->find(dwKey); item != table->end()) {
      *out = BStr(contacts::ReadStr(item->second.get(), u"url")).detach();
      return S_OK;
    }
  return S_FALSE;
}

}  // namespace gifts
