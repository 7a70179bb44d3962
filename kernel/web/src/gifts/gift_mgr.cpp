#include "gifts/gift_mgr.h"

#include <utility>

#include <QDateTime>

#include "common/time_util.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_codecs.h"
#include "gifts/gift_helpers.h"
#include "interfaces/data_route.h"
#include "interfaces/group_notices.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/room_events.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"
#include "shared/buffer.h"

using namespace Qt::StringLiterals;

namespace gifts {

using contacts::ReadDword;
using contacts::ReadStr;
using contacts::ReadWord;

// Hears the detail page address asked for a present notice that had to wait for it.
class CGiftMgr::NoticeSink final : public ComObject<NoticeSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  explicit NoticeSink(CGiftMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD, IBaseData* data) override {
    if (m_owner) m_owner->OnDeferredNotice(code, data);
    return S_OK;
  }

 private:
  CGiftMgr* m_owner;
  ~NoticeSink() = default;
};

CGiftMgr::CGiftMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CGiftMgr>::create(this, &CGiftMgr::OnReply, &CGiftMgr::OnTimeOut)),
      m_receiver(CCSReceiverSinkAdapter<CGiftMgr>::create(this, &CGiftMgr::OnSysDataCome)),
      m_noticeSink(NoticeSink::create(this)),
      m_savedNotice(contacts::NewData()),
      m_downloads(std::make_unique<DownloadQueue>(this)),
      m_catalogueSink(DownloadSink::create(this, &CGiftMgr::OnCatalogueDownloaded)),
      m_pictureSink(DownloadSink::create(this, &CGiftMgr::OnPictureDownloaded)) {}

CGiftMgr::~CGiftMgr() {
  m_adapter->Detach();
  m_receiver->Unbind();
  m_noticeSink->Detach();
  m_catalogueSink->Detach();
  m_pictureSink->Detach();
  m_downloads.reset();
  for (CCallbackSinkList* waiters : {&m_presentWaiters, &m_balanceWaiters, &m_addressWaiters, &m_giftInfoWaiters})
    waiters->Reset();
}

HRESULT CGiftMgr::OnStop() { return S_OK; }

HRESULT CGiftMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_receiver.get(), provider, E_POINTER);
}

// ---- present and balance -------------------------------------------------------------------

HRESULT CGiftMgr::PresentGifts(DWORD dwGroupId, DWORD dwRoomId, DWORD dwToUin, DWORD dwGiftId, WORD wGiftCount,
                               ISinkHelper* sink) {
  if (dwGroupId == 0 || dwToUin == 0 || wGiftCount == 0) return E_INVALIDARG;
  if (m_presentWaiters.IsBusy()) {
    m_presentWaiters.Add(sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSPresentGiftsCodec>(codec.put()))) return E_OUTOFMEMORY;
  request->SetDword(u"dwGroupId", dwGroupId);
  request->SetDword(u"dwRoomId", dwRoomId);
  request->SetDword(u"dwGiftId", dwGiftId);
  request->SetWord(u"wGiftCount", wGiftCount);
  if (!GiftTexts::Send(GiftWire::kPresent, request.get(), codec.get(), m_adapter.get(), dwToUin)) return S_FALSE;
  m_presentWaiters.Add(sink);
  return S_OK;
}

HRESULT CGiftMgr::UpdateZVMoney(ISinkHelper* sink) {
  if (m_balanceWaiters.IsBusy()) {
    m_balanceWaiters.Add(sink);
    return S_OK;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSUpdateZVMoneyCodec>(codec.put()))) return E_OUTOFMEMORY;
  if (!GiftTexts::Send(GiftWire::kBalance, request.get(), codec.get(), m_adapter.get(), 0)) return S_FALSE;
  m_balanceWaiters.Add(sink);
  return S_OK;
}

HRESULT CGiftMgr::GetZVMoney(DWORD* out) {
  if (!out) return E_INVALIDARG;
  *out = m_balance;
  return S_OK;
}

// ---- replies and time-outs -----------------------------------------------------------------

HRESULT CGiftMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:", 0) != GiftWire::kCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0)) {
    case GiftWire::kPresent:
      PresentGifts_OnRecvReply(reply, request);
      break;
    case GiftWire::kConfigUrl:
      UpdateGiftConfigFileUrl_OnRecvReply(reply, request);
      break;
    case GiftWire::kBalance:
      UpdateZVMoney_OnRecvReply(reply, request);
      break;
    case GiftWire::kPageUrl:
      DoUpdateGiftNetUrl_OnRecvReply(reply, request);
      break;
    default:
      contacts::InfoLog::Assert(u"Unhandled Case!"_s);
  }
  return S_OK;
}

HRESULT CGiftMgr::OnTimeOut(IBaseData* request) {
  if (!request) return E_INVALIDARG;
  if (ReadWord(request, u"wCsCmdNo:", 0) != GiftWire::kCommand) return E_FAIL;
  switch (ReadWord(request, u"wSubCmdNo:", 0)) {
    case GiftWire::kPresent:
      PresentGifts_OnTimeOut(request);
      break;
    case GiftWire::kConfigUrl:
      UpdateGiftConfigFileUrl_OnTimeOut(request);
      break;
    case GiftWire::kBalance:
      UpdateZVMoney_OnTimeOut(request);
      break;
    case GiftWire::kPageUrl:
      GiftNetUrl_OnTimeOut(request);
      break;
    default:
      contacts::InfoLog::Assert(u"Unhandled Case!"_s);
  }
  return S_OK;
}

void CGiftMgr::UpdateZVMoney_OnRecvReply(IBaseData* reply, IBaseData*) {
  const DWORD retCode = ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::ServerError;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
  QString retText;
  if (retCode != 0) {
    retText = GiftTexts::ReturnCodeText(retCode);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(u"提示:拉取Zorvik币失败(%1)"_s.arg(retText)));
  } else {
    m_balance = ReadDword(reply, u"dwZVMoney", 0);
  }
  GiftTexts::Log(u"GiftLog", {u"UpdateZVMoney_OnRecvReply拉取Zorvik币的应答"_s, u"{"_s,
                              GiftTexts::HexLine(u"dwRetCode", retCode), GiftTexts::TextLine(u"strRetMsg", retText),
                              GiftTexts::NumberLine(u"dwZVMoney", ReadDword(reply, u"dwZVMoney", 0)), u"}"_s});
  m_balanceWaiters.Complete(code, result.get());
}

void CGiftMgr::PresentGifts_OnRecvReply(IBaseData* reply, IBaseData* request) {
  const DWORD retCode = ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::ServerError;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
  for (const char16_t* name : {u"dwGroupId", u"dwRoomId", u"dwGiftId", u"dwToUin"})
    GiftTexts::CopyDword(request, result.get(), name);
  GiftTexts::CopyWord(request, result.get(), u"wGiftCount");
  GiftTexts::CopyDword(reply, result.get(), u"dwRetCode");
  GiftTexts::CopyStr(reply, result.get(), u"strRetMsg");
  GiftTexts::CopyDword(reply, result.get(), u"dwZVMoney");
  QString retText;
  if (retCode != 0) {
    retText = GiftTexts::ReturnCodeText(retCode);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(u"提示:赠送礼物失败(%1)"_s.arg(retText)));
  } else {
    m_balance = ReadDword(result.get(), u"dwZVMoney", 0);
  }
  const DWORD to = ReadDword(request, u"dwToUin", 0);
  GiftTexts::Log(u"GiftLog", {u"PresentGifts_OnRecvReply赠送礼物的应答"_s, u"{"_s,
                              GiftTexts::HexLine(u"dwRetCode", retCode), GiftTexts::TextLine(u"strRetMsg", retText),
                              GiftTexts::NumberLine(u"dwGroupId", ReadDword(request, u"dwGroupId", 0)),
                              GiftTexts::NumberLine(u"dwRoomId", ReadDword(request, u"dwRoomId", 0)),
                              GiftTexts::NumberLine(u"dwGiftId", ReadDword(request, u"dwGiftId", 0)),
                              GiftTexts::NumberLine(u"wGiftCount", ReadWord(request, u"wGiftCount", 0)),
                              GiftTexts::NumberLine(u"dwZVMoney", ReadDword(result.get(), u"dwZVMoney", 0)),
                              GiftTexts::UinLine(u"dwToUin", to, ContactUtil::GetContactName(to)), u"}"_s});
  m_presentWaiters.Complete(code, result.get());
}

void CGiftMgr::UpdateZVMoney_OnTimeOut(IBaseData* request) {
  const QString text = u"拉取Zorvik币UpdateZVMoney_OnTimeOut超时，服务器无响应"_s;
  request->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(text));
  GiftTexts::Log(u"GiftLog", {text});
  m_balanceWaiters.Complete(CallbackResult::TimeOut, request);
}

void CGiftMgr::PresentGifts_OnTimeOut(IBaseData* request) {
  if (m_presentWaiters.IsBusy()) {
    request->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(u"赠送礼物超时，服务器无响应"_s));
    m_presentWaiters.Complete(CallbackResult::TimeOut, request);
  }
  const DWORD to = ReadDword(request, u"dwToUin", 0);
  GiftTexts::Log(u"GiftLog", {u"PresentGifts_OnTimeOut赠送礼物超时"_s, u"{"_s,
                              GiftTexts::NumberLine(u"dwGroupId", ReadDword(request, u"dwGroupId", 0)),
                              GiftTexts::NumberLine(u"dwRoomId", ReadDword(request, u"dwRoomId", 0)),
                              GiftTexts::NumberLine(u"dwGiftId", ReadDword(request, u"dwGiftId", 0)),
                              GiftTexts::NumberLine(u"wGiftCount", ReadWord(request, u"wGiftCount", 0)),
                              GiftTexts::UinLine(u"dwToUin", to, ContactUtil::GetContactName(to)), u"}"_s});
}

// ---- pushes --------------------------------------------------------------------------------

HRESULT CGiftMgr::OnSysDataCome(DWORD type, IBaseData* header, IBuffer* body) {
  if (!header) return E_INVALIDARG;
  const DWORD to = ReadDword(header, u"dwToUin", 0);
  const DWORD from = ReadDword(header, u"dwMsgFromUin", 0);
  ComPtr<IProtocolParseBase> codec;
  if (type == GroupNotice::kGiftPresented)
    (void)CPacketFieldCoder::Create<CCSPresentGiftMsgCodec>(codec.put());
  else if (type == GroupNotice::kDeposit)
    (void)CPacketFieldCoder::Create<CCSDepositMsgCodec>(codec.put());
  if (!codec) {
    GiftTexts::Log(u"GPLog", {u"CGiftMgr::OnSysDataCome收到未知消息"_s});
    return E_FAIL;
  }
  ComPtr<IBaseData> notice;
  if (!body || FAILED(codec->Decode(body, notice.put(), nullptr)) || !notice) return E_FAIL;
  notice->SetDword(u"dwToUin", to);
  if (type == GroupNotice::kDeposit) return OnSysMsgDeposit(notice.get());
  notice->SetDword(u"dwGroupId", from);
  return OnSysMsgPresentGift(notice.get());
}

HRESULT CGiftMgr::OnSysMsgPresentGift(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId", 0);
  const DWORD acceptor = ReadDword(notice, u"dwAcceptorUin", 0);
  const DWORD time = ReadDword(notice, u"dwTime", 0);
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
  GiftTexts::Log(u"ROOMLog", {u"OnSysMsgPresentGift赠送礼物的通知"_s, u"{"_s,
                              GiftTexts::NumberLine(u"dwOperatorId", ReadDword(notice, u"dwOperatorId", 0)),
                              GiftTexts::NumberLine(u"dwGroupId", group),
                              GiftTexts::NumberLine(u"dwRoomId", ReadDword(notice, u"dwRoomId", 0)),
                              GiftTexts::TextLine(u"strRoomName", ReadStr(notice, u"strRoomName")),
                              GiftTexts::NumberLine(u"dwAcceptorUin", acceptor),
                              GiftTexts::NumberLine(u"dwGiftId", ReadDword(notice, u"dwGiftId", 0)),
                              GiftTexts::NumberLine(u"wGiftCount", ReadWord(notice, u"wGiftCount", 0)),
                              GiftTexts::TextLine(u"dwTime", local.toString(u"yyyy-MM-dd hh:mm:ss"_s)), u"}"_s});
  // Only a recent notice raises the event; one stamped in the future counts as recent.
  if (TimeUtil::GetServerTime() - INT64(time) < 30) RoomEvents::Raise(RoomEvent::kGiftPresented, group, notice);
  if (acceptor != ContactUtil::GetSelfUin()) return S_OK;
  if (!m_pageUrls[GiftPage::kDetails - 1].isEmpty()) {
    GiftTexts::RouteSystemItem(m_services, QString::number(group), u"PresentGiftMsg"_s, notice);
  } else {
    (void)UpdateGiftDetailUrl(group, m_noticeSink.get());
    if (m_savedNotice) (void)notice->CopyTo(m_savedNotice.get());
  }
  return S_OK;
}

void CGiftMgr::OnDeferredNotice(LONG code, IBaseData* result) {
  if (code != CallbackResult::Success || ReadStr(result, u"bsGiftNetUrl").isEmpty() || !m_savedNotice) return;
  GiftTexts::RouteSystemItem(m_services, QString::number(ReadDword(m_savedNotice.get(), u"dwGroupId", 0)),
                             u"PresentGiftMsg"_s, m_savedNotice.get());
}

HRESULT CGiftMgr::OnSysMsgDeposit(IBaseData* notice) {
  const DWORD to = ReadDword(notice, u"dwToUin", 0);
  const DWORD self = ContactUtil::GetSelfUin();
  if (to != self) {
    contacts::InfoLog::Assert(u"不是我的充值通知消息"_s);
    GiftTexts::Log(u"ROOMLog", {u"错误！这条充值通知应该发给（Uin=%1），不能发给我(Uin=%2)"_s.arg(to).arg(self)});
    return S_FALSE;
  }
  m_balance = ReadDword(notice, u"dwZVMoney", 0);
  GiftTexts::Log(u"ROOMLog", {u"OnSysMsgDeposit充值通知"_s, u"{"_s, GiftTexts::NumberLine(u"dwToUin", to),
                              GiftTexts::NumberLine(u"dwZVMoney", m_balance), u"}"_s});
  GiftTexts::RouteSystemItem(m_services, QString::number(to), u"DepositMsg"_s, notice);
  return S_OK;
}

}  // namespace gifts
