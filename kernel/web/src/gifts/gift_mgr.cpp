// The gift manager: presents and the balance, the gift page addresses, and the gift catalogue
// with its pictures, kept in the global information storage.
#include "gifts/gift_mgr.h"

#include <algorithm>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "common/image_util.h"
#include "common/time_util.h"
#include "gifts/gift_catalogue.h"
#include "gifts/gift_codecs.h"
#include "gifts/gift_helpers.h"
#include "gifts/gift_paths.h"
#include "interfaces/data_route.h"
#include "interfaces/group_notices.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/im_center.h"
#include "interfaces/info_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/groups/room_events.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/str_util.h"
#include "shared/xml_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace gifts {

using contacts::ReadDword;
using contacts::ReadStr;
using contacts::ReadWord;

// The five adapters get the manager's address and call back into it, so each has its counterpart
// in the destructor. The saved notice can fail to be created, which is why its users check it for
// null.
CGiftMgr::CGiftMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_adapter(CSReplyAdapter<CGiftMgr>::Make(this, &CGiftMgr::OnReply, &CGiftMgr::OnTimeOut)),
      m_receiver(CCSReceiverSinkAdapter<CGiftMgr>::Make(this, &CGiftMgr::OnSysDataCome)),
      m_noticeSink(OwnerKeyedSink<CGiftMgr>::Make(this, &CGiftMgr::OnDeferredNotice)),
      m_savedNotice(contacts::NewData()),
      m_downloads(std::make_unique<DownloadQueue>(this)),
      m_catalogueSink(OwnerKeyedSink<CGiftMgr>::Make(this, &CGiftMgr::OnCatalogueDownloaded)),
      m_pictureSink(OwnerKeyedSink<CGiftMgr>::Make(this, &CGiftMgr::OnPictureDownloaded)) {}

// The callbacks are cut before the download queue is destroyed, since the queue holds a plain
// pointer to this manager and its end must not call back into members that are going away. The
// waiting sinks are released last, once no reply or download can complete them.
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
  // One present runs at a time. A sink that comes meanwhile joins the waiters and hears the
  // outcome of the running request, while the arguments of this call are not sent. S_FALSE means
  // in both of its uses here that this call sent nothing.
  if (m_presentWaiters.IsBusy()) {
    m_presentWaiters.Add(sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSPresentGiftsCodec>(codec.Put()))) return E_OUTOFMEMORY;
  request->SetDword(u"dwGroupId", dwGroupId);
  request->SetDword(u"dwRoomId", dwRoomId);
  request->SetDword(u"dwGiftId", dwGiftId);
  request->SetWord(u"wGiftCount", wGiftCount);
  if (!GiftTexts::Send(m_services, GiftWire::kPresent, request.get(), codec.get(), m_adapter.get(), dwToUin))
    return S_FALSE;
  // The sink joins after the packet is accepted: joining earlier would leave the list busy after a
  // refusal, with no reply or time-out to empty it. After a refusal the sink is not kept and hears
  // nothing.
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
  if (!request || FAILED(CPacketFieldCoder::Create<CCSUpdateZVMoneyCodec>(codec.Put()))) return E_OUTOFMEMORY;
  if (!GiftTexts::Send(m_services, GiftWire::kBalance, request.get(), codec.get(), m_adapter.get(), 0)) return S_FALSE;
  m_balanceWaiters.Add(sink);
  return S_OK;
}

// Answers from memory, with the value last taken from a balance reply, a present reply or a
// deposit push. A caller that wants a fresh one goes through UpdateZVMoney first.
HRESULT CGiftMgr::GetZVMoney(DWORD* out) {
  if (!out) return E_INVALIDARG;
  *out = m_balance;
  return S_OK;
}

// ---- replies and time-outs -----------------------------------------------------------------

HRESULT CGiftMgr::OnReply(IBaseData* reply, IBaseData* request) {
  if (!reply || !request) return E_INVALIDARG;
  // The command numbers are read from the request, because the reply codecs decode none. A request
  // without them reads as 0 and ends in E_FAIL.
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

// Routes like OnReply, but with the request alone. The handlers write their failure text into that
// request and pass it to the waiters as the result, so a waiter can read the original arguments
// from it.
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
  // A reply without a return code reads as 0xFFFFFFFF and so counts as a server error, never as
  // success.
  const DWORD retCode = ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::ServerError;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
  QString retText;
  if (retCode != 0) {
    retText = GiftTexts::ReturnCodeText(retCode);
    result->SetStr(u"@CallbackResult_strFailPrompt", BaseData::Wide(u"提示:拉取Zorvik币失败(%1)"_s.arg(retText)));
  } else {
    // The balance is stored before the waiters are completed, so a waiter that calls GetZVMoney
    // from its callback gets the new value. A failed request leaves the old balance in place.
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
  // The reply holds only the new balance beside its head, so the group, room, gift, receiver and
  // count are taken from the request. Waiters thus learn which present the outcome belongs to.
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
                              GiftTexts::UinLine(u"dwToUin", to, ContactUtil::GetContactName(m_services, to)), u"}"_s});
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
                              GiftTexts::UinLine(u"dwToUin", to, ContactUtil::GetContactName(m_services, to)), u"}"_s});
}

// ---- pushes --------------------------------------------------------------------------------

HRESULT CGiftMgr::OnSysDataCome(DWORD type, IBaseData* header, IBuffer* body) {
  if (!header) return E_INVALIDARG;
  const DWORD to = ReadDword(header, u"dwToUin", 0);
  // For a present the sender field of the header carries the group, which the body lacks; it is
  // stored as dwGroupId further down.
  const DWORD from = ReadDword(header, u"dwMsgFromUin", 0);
  ComPtr<IProtocolParseBase> codec;
  // The codec pointer doubles as the test for a known type: an unlisted type and a codec that
  // could not be created both leave it null and end in E_FAIL.
  if (type == GroupNotice::kGiftPresented)
    (void)CPacketFieldCoder::Create<CCSPresentGiftMsgCodec>(codec.Put());
  else if (type == GroupNotice::kDeposit)
    (void)CPacketFieldCoder::Create<CCSDepositMsgCodec>(codec.Put());
  if (!codec) {
    GiftTexts::Log(u"GPLog", {u"CGiftMgr::OnSysDataCome收到未知消息"_s});
    return E_FAIL;
  }
  ComPtr<IBaseData> notice;
  if (!body || FAILED(codec->Decode(body, notice.Put(), nullptr)) || !notice) return E_FAIL;
  notice->SetDword(u"dwToUin", to);
  if (type == GroupNotice::kDeposit) return OnSysMsgDeposit(notice.get());
  notice->SetDword(u"dwGroupId", from);
  return OnSysMsgPresentGift(notice.get());
}

HRESULT CGiftMgr::OnSysMsgPresentGift(IBaseData* notice) {
  const DWORD group = ReadDword(notice, u"dwGroupId", 0);
  const DWORD acceptor = ReadDword(notice, u"dwAcceptorUin", 0);
  // The time is in whole seconds. With a limit of 30, a notice 29 seconds old raises the room
  // event and one 30 seconds old does not; a missing time reads as 0 and is too old as well. The
  // rest of the method runs whatever the age.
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
  if (acceptor != ContactUtil::GetSelfUin(m_services)) return S_OK;
  // The item is routed only once the details page address is known. Until then the notice is kept
  // in m_savedNotice and the address is requested, with OnDeferredNotice finishing the work.
  if (!m_pageUrls[GiftPage::kDetails - 1].isEmpty()) {
    GiftTexts::RouteSystemItem(m_services, QString::number(group), u"PresentGiftMsg"_s, notice);
  } else {
    (void)UpdateGiftDetailUrl(group, m_noticeSink.get());
    if (m_savedNotice) (void)notice->CopyTo(m_savedNotice.get());
  }
  return S_OK;
}

void CGiftMgr::OnDeferredNotice(LONG code, DWORD, IBaseData* result) {
  // An answer without an address leaves the item unrouted. On success the reply handler has
  // already stored the address, so the next notice takes the direct way in OnSysMsgPresentGift.
  if (code != CallbackResult::Success || ReadStr(result, u"bsGiftNetUrl").isEmpty() || !m_savedNotice) return;
  GiftTexts::RouteSystemItem(m_services, QString::number(ReadDword(m_savedNotice.get(), u"dwGroupId", 0)),
                             u"PresentGiftMsg"_s, m_savedNotice.get());
}

HRESULT CGiftMgr::OnSysMsgDeposit(IBaseData* notice) {
  const DWORD to = ReadDword(notice, u"dwToUin", 0);
  const DWORD self = ContactUtil::GetSelfUin(m_services);
  if (to != self) {
    contacts::InfoLog::Assert(u"不是我的充值通知消息"_s);
    GiftTexts::Log(u"ROOMLog", {u"错误！这条充值通知应该发给（Uin=%1），不能发给我(Uin=%2)"_s.arg(to).arg(self)});
    return S_FALSE;
  }
  // The pushed value is taken as the whole balance and not as the amount added: with 50 in store
  // and 80 in the push the balance becomes 80, not 130.
  m_balance = ReadDword(notice, u"dwZVMoney", 0);
  GiftTexts::Log(u"ROOMLog", {u"OnSysMsgDeposit充值通知"_s, u"{"_s, GiftTexts::NumberLine(u"dwToUin", to),
                              GiftTexts::NumberLine(u"dwZVMoney", m_balance), u"}"_s});
  GiftTexts::RouteSystemItem(m_services, QString::number(to), u"DepositMsg"_s, notice);
  return S_OK;
}

// The gift web page addresses (0x5105) and the catalogue address (0x5103) of the gift manager.
namespace {

QString Ticket(const ServiceSource& services) {
  const auto centre = FindService<IIMCenter>(services);
  BSTR ticket = nullptr;
  if (!centre || FAILED(centre->GetTicket(&ticket)) || !ticket) return {};
  // The text is copied out before the string is freed, so the caller gets a value it need not
  // release. With no centre or no ticket the result is empty, and the page request is still sent.
  const QString text = QString::fromUtf16(ticket);
  SysFreeString(ticket);
  return text;
}

}  // namespace

// Reads the catalogue version and the gift box address from the settings, then the stored
// gift items; E_FAIL without the global information storage or its aspect.
HRESULT CGiftMgr::OnStart() {
  // The settings are read before the storage check, so a start that fails for lack of storage has
  // still loaded the version and the gift box address.
  if (const ComPtr<IHomedeckSetting> settings = GiftTexts::Settings(m_services)) {
    (void)settings->GetGiftXmlFileVersion(&m_currentVersion);
    BStr url;
    if (SUCCEEDED(settings->GetPresentGiftUrl(url.Put())) && url.get())
      m_pageUrls[GiftPage::kGiftBox - 1] = QString::fromUtf16(url.get());
  }
  const auto storage = FindService<IStkInfoStorage>(m_services);
  if (!storage ||
      FAILED(storage->GetAspect(BStr(u"GiftDomain"_s).get(), BStr(u"GiftAspect"_s).get(), m_aspect.Put())) || !m_aspect)
    return E_FAIL;
  ComPtr<IBaseArray> items;
  UINT count = 0;
  // Unreadable stored items do not fail the start; the manager then runs with no stored gifts, and
  // each gift of the next catalogue counts as new.
  if (FAILED(m_aspect->GetAllData(items.Put())) || !items || FAILED(items->GetCount(&count))) return S_OK;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (FAILED(items->GetData(i, item.Put())) || !item) continue;
    bool ok = false;
    // Ids are kept as text: 12 parses, while an empty text or 12a leaves ok false and the item is
    // left out. When two items share an id the later one wins.
    const DWORD id = contacts::ReadStr(item.get(), u"id").toUInt(&ok);
    if (ok) m_stored[id] = item;
  }
  // A picture gone from disk makes the whole catalogue be fetched again.
  for (const auto& [id, item] : m_stored)
    if (!GiftPaths::HasPictureFile(item.get())) {
      m_currentVersion = 0;
      break;
    }
  return S_OK;
}

// ---- page addresses ------------------------------------------------------------------------

HRESULT CGiftMgr::RequestPageUrl(BYTE type, DWORD group, IKeyedSinkBase* sink) {
  // Waiters are grouped by page type and not by group id, so a second call for the same type joins
  // the first request even when it names another group.
  if (m_pageWaiters.IsPending(type)) {
    m_pageWaiters.AddSink(type, sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSGiftNetUrlCodec>(codec.Put()))) return E_OUTOFMEMORY;
  request->SetByte(u"btGiftNetType", type);
  request->SetStr(u"bsTicket", BaseData::Wide(Ticket(m_services)));
  request->SetDword(u"dwGroupId", group);
  if (!GiftTexts::Send(m_services, GiftWire::kPageUrl, request.get(), codec.get(), m_adapter.get(), group))
    return S_FALSE;
  m_pageWaiters.AddSink(type, sink);
  return S_OK;
}

HRESULT CGiftMgr::UpdateGiftBoxUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kGiftBox, 0, sink); }
HRESULT CGiftMgr::UpdateGiftDetailUrl(DWORD dwGroupId, IKeyedSinkBase* sink) {
  if (dwGroupId == 0) return E_INVALIDARG;
  return RequestPageUrl(GiftPage::kDetails, dwGroupId, sink);
}
HRESULT CGiftMgr::UpdateDepositUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kDeposit, 0, sink); }
HRESULT CGiftMgr::UpdateWithdrawUrl(IKeyedSinkBase* sink) { return RequestPageUrl(GiftPage::kWithdraw, 0, sink); }

// Page types count from 1 and the array from 0: the deposit page, type 3, is in slot 2. The type
// must lie between 1 and 4, which the four getters below ensure with constants. An address not yet
// known comes back as an empty text with S_OK.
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
  const DWORD retCode = contacts::ReadDword(reply, u"dwRetCode", DWORD(-1));
  const LONG code = retCode == 0 ? CallbackResult::Success : CallbackResult::ServerError;
  const ComPtr<IBaseData> result = contacts::NewData();
  if (!result) return;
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
    // The range check above keeps the index between 0 and 3. A failed reply does not get here, so
    // an address received earlier stays in use.
    m_pageUrls[type - 1] = url;
    // The gift box address alone is written to the settings, from where OnStart loads it, so that
    // it is available before the server has answered.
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
  // This has no effect while a refresh is running, since the busy check returns first. Version 0
  // asks for the catalogue as if none were held.
  if (bForce) m_currentVersion = 0;
  // No sink is passed, because the handlers of the address request complete m_giftInfoWaiters
  // themselves. A request started by someone else serves as well: it gives S_FALSE with the
  // address list busy, and this sink joins. A refused send gives S_FALSE with the list idle and
  // becomes E_FAIL.
  const HRESULT hr = UpdateGiftConfigFileUrl(m_currentVersion, nullptr);
  // S_FALSE is also the sender's refusal: only a request in flight will answer the sink.
  if (hr != S_OK && !(hr == S_FALSE && m_addressWaiters.IsBusy())) return FAILED(hr) ? hr : E_FAIL;
  m_giftInfoWaiters.Add(sink);
  return hr;
}

HRESULT CGiftMgr::UpdateGiftConfigFileUrl(DWORD dwConfigFileVer, ISinkHelper* sink) {
  if (m_addressWaiters.IsBusy()) {
    m_addressWaiters.Add(sink);
    return S_FALSE;
  }
  const ComPtr<IBaseData> request = contacts::NewData();
  ComPtr<IProtocolParseBase> codec;
  if (!request || FAILED(CPacketFieldCoder::Create<CCSGiftConfigUrlCodec>(codec.Put()))) return E_OUTOFMEMORY;
  request->SetDword(u"dwConfigFileVer", dwConfigFileVer);
  if (!GiftTexts::Send(m_services, GiftWire::kConfigUrl, request.get(), codec.get(), m_adapter.get(), 0))
    return S_FALSE;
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
  // Callers that asked for the address alone are done here. Those waiting for the whole refresh
  // are answered later: below when no download starts, otherwise at the end of the download or of
  // the picture batch.
  m_addressWaiters.Complete(code, result.get());
  LONG outcome = CallbackResult::Failed;
  if (retCode == 0) {
    // Both are set before the download starts: the queue asks GetDownloadUrl for the address by
    // key, and ApplyCatalogue saves the version once the pictures are in.
    m_newVersion = version;
    m_configUrl = url;
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件ver=%1,url=%2"_s.arg(QString::number(version), url)});
    outcome = CallbackResult::Success;
    if (needGet) {
      if (version == m_currentVersion) GiftTexts::Log(u"DORASSERT", {u"为什么配置文件版本相同还提示要去下载？"_s});
      const HRESULT hr = HttpDownXmlFile();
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
  // A gift refresh rides on the address request, so its waiters have to be told too; no later step
  // would answer them.
  m_addressWaiters.Complete(CallbackResult::TimeOut, request);
  m_giftInfoWaiters.Complete(CallbackResult::TimeOut, request);
}

// ---- gift records --------------------------------------------------------------------------

HRESULT CGiftMgr::GetGiftInfo(DWORD dwGiftId, IBaseData** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // Reads the storage and not m_stored, so picture paths written since the start are included. A
  // read that succeeds without a record becomes E_FAIL, so S_OK comes with a record that the
  // caller has to release.
  if (!m_aspect || FAILED(m_aspect->GetData(dwGiftId, out))) return E_FAIL;
  return *out ? S_OK : E_FAIL;
}

HRESULT CGiftMgr::GetSpareGiftInfo(DWORD, IBaseData** out) {
  if (out) *out = nullptr;
  return E_FAIL;  // nothing fills the spare table
}

HRESULT CGiftMgr::GetDownloadUrl(DWORD dwKey, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // The catalogue key answers S_FALSE with or without an address, so callers have to look at the
  // text and not at the result. The string is handed over and the caller frees it.
  if (dwKey == kCatalogueKey) {
    if (!m_configUrl.isEmpty()) *out = BStr(m_configUrl).Detach();
    return S_FALSE;
  }
  // The last downloaded catalogue first, then the stored items.
  for (const auto* table : {&m_new, &m_stored})
    if (const auto item = table->find(dwKey); item != table->end()) {
      *out = BStr(contacts::ReadStr(item->second.get(), u"url")).Detach();
      return S_OK;
    }
  return S_FALSE;
}

// Downloading and checking the gift catalogue file ("GiftConfig.xml").
namespace {

constexpr BYTE kCatalogueTries = 3;
// A catalogue of a few hundred gifts is some tens of kilobytes. The file is parsed and kept
// on the main thread, so a larger one is refused rather than read.
constexpr qint64 kMaxCatalogueBytes = 1 << 20;

// Keeps the downloaded bytes as "GiftConfig.xml" in the gift picture folder.
void KeepCatalogueCopy(const QByteArray& bytes) {
  const QString folder = GiftPaths::PictureFolder();
  if (bytes.isEmpty() || folder.isEmpty()) return;
  QFile copy(QDir(folder).filePath(u"GiftConfig.xml"_s));
  if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) copy.write(bytes);
}

}  // namespace

// Turns a job key into an address for the queue. The result code is passed over because the
// catalogue key yields S_FALSE even when an address is set; an empty text makes the queue drop the
// job.
QString CGiftMgr::DownloadQueue::GetDownloadUrl(DWORD key, DWORD, IUnknown*) {
  if (key == 0 || !m_owner) return {};
  BSTR url = nullptr;
  (void)m_owner->GetDownloadUrl(key, &url);
  if (!url) return {};
  const QString text = QString::fromUtf16(url);
  SysFreeString(url);
  return text;
}

HRESULT CGiftMgr::HttpDownXmlFile() {
  m_failures = 0;
  // S_OK fits a running download as well: its end leads to the completion of the waiters,
  // including those that joined since.
  if (m_catalogueDownloading) return S_OK;
  // Without an address the queue would drop the job silently and the waiters would wait for ever.
  if (m_configUrl.isEmpty()) return E_FAIL;
  const HRESULT hr = m_downloads->Add(kCatalogueKey, 0, nullptr, m_catalogueSink.get());
  if (SUCCEEDED(hr)) {
    GiftTexts::Log(u"GiftLog", {u"HttpDownXmlFile下载礼物xml配置文件"_s});
    m_catalogueDownloading = true;
  }
  return hr;
}

void CGiftMgr::FinishCatalogue(LONG code) {
  // The flag falls before the waiters are called, so a new download asked for in a callback is not
  // taken for the one that has just ended.
  m_catalogueDownloading = false;
  m_giftInfoWaiters.Complete(code, nullptr);
}

void CGiftMgr::OnCatalogueDownloaded(LONG code, DWORD key, IBaseData* result) {
  if (key != kCatalogueKey) {
    const QString text = u"返回居然不是xml文件标志, dwKey=%1!"_s.arg(key);
    GiftTexts::Log(u"DORASSERT", {text});
    GiftTexts::Log(u"GiftLog", {text});
  }
  if (code != CallbackResult::Success) {
    // With three tries the first and second failure put the same job back and leave both the flag
    // and the waiters as they are. The third, or a retry that the queue refuses, ends the refresh
    // as failed.
    ++m_failures;
    GiftTexts::Log(u"GiftLog", {u"下载Xml文件失败！次数=%1"_s.arg(m_failures)});
    if (m_failures >= kCatalogueTries) {
      GiftTexts::Log(u"GiftLog", {u"下载Xml配置文件失败次数过大，停止下载！"_s});
    } else if (SUCCEEDED(m_downloads->Add(kCatalogueKey, 0, nullptr, m_catalogueSink.get()))) {
      return;  // the retry is under way
    }
    FinishCatalogue(CallbackResult::Failed);
    return;
  }
  switch (LoadCatalogue(result)) {
    case Catalogue::kInvalid:
      FinishCatalogue(CallbackResult::Failed);
      return;
    case Catalogue::kNoGifts:
      // Naming no gift is no reason to drop the stored ones: they, their pictures and the
      // stored version stay as they are.
      FinishCatalogue(CallbackResult::Success);
      return;
    case Catalogue::kGifts:
      break;
  }
  // A batch that cannot start ends the refresh as a failure.
  if (FAILED(StartPictureBatch(PicturesToDownload()))) {
    FinishCatalogue(CallbackResult::Failed);
    return;
  }
  GiftTexts::Log(u"GiftLog", {u"下载Xml文件成功。"_s});
  // Just the flag is cleared here, without FinishCatalogue, because StartPictureBatch has either
  // answered the waiters or left them to the picture batch.
  m_catalogueDownloading = false;
}

CGiftMgr::Catalogue CGiftMgr::LoadCatalogue(IBaseData* result) {
  const QString file = GiftPaths::DownloadedFile(result);
  if (file.isEmpty()) return Catalogue::kInvalid;
  // The limit is 1048576 bytes: a file of just that size is still read, one byte more is refused.
  // The check comes before parsing, and the refused file is removed here because the removal at
  // the end is not reached.
  if (QFileInfo(file).size() > kMaxCatalogueBytes) {
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件过大，不予加载"_s});
    QFile::remove(file);
    return Catalogue::kInvalid;
  }
  Catalogue content = Catalogue::kInvalid;
  const ComPtr<IBaseData> document = contacts::NewData();
  QString root;
  if (!document || !BaseData::LoadXmlFile(file, &root, document.get())) {
    GiftTexts::Log(u"GiftLog", {u"礼物配置文件非法，它不是xml格式文件！"_s});
  } else if (root != u"gifts-config"_s) {
    GiftTexts::Log(u"GiftLog", {u"xml文件格式错误，没有gifts-config项"_s});
  } else {
    // From here on the file counts as a proper catalogue without gifts; it rises to kGifts only if
    // at least one gift with a numeric id is found.
    content = Catalogue::kNoGifts;
    ComPtr<IBaseArray> gifts;
    UINT count = 0;
    if (FAILED(document->GetArray(u"gift", gifts.Put())) || !gifts || FAILED(gifts->GetCount(&count))) {
      GiftTexts::Log(u"GiftLog", {u"xml文件中居然没有gift项，空配置"_s});
    } else {
      m_new.clear();
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> item;
        if (FAILED(gifts->GetData(i, item.Put())) || !item) continue;
        // A picture path is named by this client alone, never by the server.
        (void)item->Remove(u"PicPath", 0);
        bool ok = false;
        const DWORD id = contacts::ReadStr(item.get(), u"id").toUInt(&ok);
        if (ok) m_new[id] = item;
      }
      if (!m_new.empty()) content = Catalogue::kGifts;
    }
  }
  QFile downloaded(file);
  if (downloaded.open(QIODevice::ReadOnly)) {
    // A document that failed the checks above is copied too, since this runs after each parse
    // outcome. The file is closed before the removal because Windows refuses to delete a file that
    // is open.
    KeepCatalogueCopy(downloaded.readAll());
    downloaded.close();
  }
  QFile::remove(file);
  return content;
}

// The gift picture batch: which pictures a new catalogue needs, fetching them one by one,
// storing each under the digest of its bytes, and applying the catalogue at the end.
namespace {

constexpr BYTE kPictureTries = 3;
// The answer for an empty picture queue.
constexpr HRESULT kNoPicture = HRESULT(0x80070490);

void LogBoth(const QString& text) {
  GiftTexts::Log(u"DORASSERT", {text});
  GiftTexts::Log(u"GiftLog", {text});
}

// The extension of the picture in `bytes` when they decode as one of the known formats.
QString PictureExtension(const QByteArray& bytes) {
  // The decode comes first, so bytes that merely start like a picture are refused; the type test
  // then picks the extension.
  if (QImage::fromData(bytes).isNull()) return {};
  const DWORD type =
      ImageUtil::DetectImageType(reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size()));
  QString ext;
  if (type == ImageUtil::IMAGE_TYPE_UNKNOWN || !ImageUtil::GetImageExtByType(type, ext)) return {};
  return ext;
}

}  // namespace

// Stored ids come first, then those new in the catalogue, and no id appears twice because the
// second loop skips stored ones. With gifts 1, 2 and 3 stored and 1, 2 and 4 in the catalogue,
// where 2 has a new version and 1 has its picture on disk, the result is 2 and 4; gift 3 is left
// to ApplyCatalogue.
std::vector<DWORD> CGiftMgr::PicturesToDownload() const {
  std::vector<DWORD> ids;
  for (const auto& [id, stored] : m_stored) {
    const auto fresh = m_new.find(id);
    if (fresh == m_new.end()) continue;
    const bool changed =
        contacts::ReadStr(stored.get(), u"ver").toUInt() != contacts::ReadStr(fresh->second.get(), u"ver").toUInt();
    if (changed || !GiftPaths::HasPictureFile(stored.get())) ids.push_back(id);
  }
  for (const auto& [id, item] : m_new)
    if (!m_stored.contains(id)) ids.push_back(id);
  return ids;
}

HRESULT CGiftMgr::StartPictureBatch(const std::vector<DWORD>& ids) {
  if (m_pictureBatchPending) return S_OK;
  if (ids.empty()) {
    // Nothing to fetch: the catalogue is current at once (its version, its removals).
    ApplyCatalogue();
    m_giftInfoWaiters.Complete(CallbackResult::Success, nullptr);
    return S_OK;
  }
  m_pictureQueue.assign(ids.begin(), ids.end());
  m_failures = 0;
  // Only the front picture is handed to the queue. OnPictureDownloaded adds the next one, so the
  // batch moves one picture at a time.
  const HRESULT hr = m_downloads->Add(m_pictureQueue.front(), 0, nullptr, m_pictureSink.get());
  if (SUCCEEDED(hr)) m_pictureBatchPending = true;
  return hr;
}

void CGiftMgr::FinishPictureBatch(LONG code) {
  m_pictureBatchPending = false;
  m_giftInfoWaiters.Complete(code, nullptr);
}

void CGiftMgr::OnPictureDownloaded(LONG code, DWORD id, IBaseData* result) {
  // Takes the front without removing it. If the failed picture is still there this is a retry, and
  // once it has been dropped it is the next picture.
  const auto nextPicture = [this] {
    return m_pictureQueue.empty() ? kNoPicture
                                  : m_downloads->Add(m_pictureQueue.front(), 0, nullptr, m_pictureSink.get());
  };
  const auto dropFromQueue = [this, id] {
    if (const auto it = std::find(m_pictureQueue.begin(), m_pictureQueue.end(), id); it != m_pictureQueue.end())
      m_pictureQueue.erase(it);
  };
  if (std::find(m_pictureQueue.begin(), m_pictureQueue.end(), id) == m_pictureQueue.end())
    LogBoth(u"无此图片dwKey=%1, HttpDownGiftPicList_OnCallback,"_s.arg(id));

  if (code == CallbackResult::Success) {
    GiftTexts::Log(u"GiftLog", {u"已下载礼物图片(dwGiftId=%1)"_s.arg(id)});
    if (!StorePicture(id, result)) {
      FinishPictureBatch(CallbackResult::Failed);
      return;
    }
    dropFromQueue();
    const HRESULT hr = nextPicture();
    if (SUCCEEDED(hr)) return;
    // kNoPicture is a failure code too, so the empty queue has to be told apart from a download
    // that could not be queued.
    if (hr != kNoPicture) {
      FinishPictureBatch(CallbackResult::Failed);
      return;
    }
    GiftTexts::Log(u"GiftLog", {u"下载礼物图片完成。"_s});
    // Runs before the waiters are completed, so that they find the new records in the storage.
    ApplyCatalogue();
    FinishPictureBatch(CallbackResult::Success);
    return;
  }

  ++m_failures;
  GiftTexts::Log(u"GiftLog", {u"下载礼物图片文件失败(dwGiftId=%1),次数=%2"_s.arg(id).arg(m_failures)});
  // Counted from 0, the first and second failure leave the picture at the front for another try;
  // the third drops it and clears the count for the next.
  if (m_failures >= kPictureTries) {
    GiftTexts::Log(u"GiftLog", {u"下载礼物图片文件(dwGiftId=%1)失败次数过大，跳过下载下一图片！"_s.arg(id)});
    m_failures = 0;
    dropFromQueue();
  }
  // The retry (or the next picture) goes on in the background; the waiters hear the failure now.
  (void)nextPicture();
  FinishPictureBatch(CallbackResult::Failed);
}

bool CGiftMgr::StorePicture(DWORD id, IBaseData* result) {
  const QString downloaded = GiftPaths::DownloadedFile(result);
  QByteArray bytes;
  // The file closes at the end of the if statement, so the removal below works on a closed file. A
  // missing path leaves the bytes empty, which ends in a refusal further down.
  if (QFile in(downloaded); !downloaded.isEmpty() && in.open(QIODevice::ReadOnly)) bytes = in.readAll();
  QFile::remove(downloaded);

  const QString ext = PictureExtension(bytes);
  const QString folder = GiftPaths::PictureFolder();
  // The extension is appended without a dot, so it has to bring its own: .jpg with 4 characters
  // passes, an empty text or a bare jpg does not.
  if (ext.size() <= 3 || folder.isEmpty()) return false;
  const QString name = StrUtil::HashToFileName(StrUtil::Md5(bytes)) + ext;
  QFile out(QDir(folder).filePath(name));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return false;
  out.close();

  ComPtr<IBaseData> item;
  // The record is created when the gift is new. Its path is stored with the folder prefix and goes
  // through GiftPaths::Resolve on use; without an aspect the file alone is kept.
  if (m_aspect && SUCCEEDED(m_aspect->GetOrCreateData(id, item.Put())) && item)
    item->SetStr(u"PicPath", BaseData::Wide(QString::fromUtf16(GiftPaths::kPictureFolder) + name));
  return true;
}

void CGiftMgr::ApplyCatalogue() {
  // Saved when the batch is done and not when the address arrives: a refresh broken off halfway
  // leaves the old version in the settings, and the next start asks with that one again.
  if (const ComPtr<IHomedeckSetting> settings = GiftTexts::Settings(m_services))
    (void)settings->SetGiftXmlFileVersion(m_newVersion);
  if (!m_aspect) return;
  // The selection is made again at this point: new gifts, those with another version and those
  // still without a picture file are written, while the record of any other stored gift stays
  // untouched.
  for (DWORD id : PicturesToDownload())
    if (const auto fresh = m_new.find(id); fresh != m_new.end()) (void)m_aspect->SetData(id, fresh->second.get());
  for (const auto& [id, stored] : m_stored) {
    // A gift gone from the catalogue goes from the storage too. The picture path is read from
    // m_stored, whose own reference keeps the item usable after its removal from the aspect.
    if (m_new.contains(id)) continue;
    (void)m_aspect->RemoveData(id);
    // Only a picture of our own folder is ever deleted, whatever the stored path says.
    const QString picPath = contacts::ReadStr(stored.get(), u"PicPath");
    const QString file =
        picPath.isEmpty() ? QString() : StorageBase::File::ConvertToPureFile(GiftPaths::Resolve(picPath));
    if (GiftPaths::IsInPictureFolder(file)) QFile::remove(file);
  }
  (void)m_aspect->SetModified();
}

}  // namespace gifts
