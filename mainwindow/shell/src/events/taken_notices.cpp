/*
 * Opens the right dialog or service for system items taken from the queue, and builds the queued
 * items for lesson events. The two Show functions filter by main type and subtype, then walk the
 * array through ForEachItem, so one unreadable item does not stop the others. OnLessonEvent works
 * at the other end: its "teachmsg" items are of the subtype that ShowGroupNotices later accepts.
 */
#include "events/taken_notices.h"

#include <QString>

#include "events/event_core.h"
#include "events/queued_notice.h"
#include "interfaces/chat_session.h"
#include "interfaces/group_notices.h"
#include "interfaces/msg_pack.h"
#include "interfaces/sundrix.h"
#include "interfaces/user_dialogs.h"
#include "port/bstr.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace homedeck::events {

namespace {

// The text of the first part of the item's message pack; empty when there is none.
QString PackText(IBaseData* item) {
  // Only element 0 is read; a missing pack, element or text gives an empty string, so callers need
  // no error path.
  ComPtr<IIMMsgPack> pack;
  if (FAILED(item->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack) return {};
  ComPtr<IIMMsgText> part;
  if (FAILED(pack->GetElem(0, part.Put())) || !part) return {};
  BStr text;
  if (FAILED(part->GetText(text.Put()))) return {};
  return text.ToQString();
}

void ShowContactNotice(EventCore& core, IBaseData* item) {
  ComPtr<IBaseData> notice;
  (void)item->GetData(u"iMsgData", notice.Put());
  QString account;
  (void)BaseData::GetStr(item, u"key", account);
  const QString text = PackText(item);
  // These zeros stand when the item has no notice; type 0 then leads to the plain message dialog.
  BYTE type = 0;
  DWORD uin = 0;
  if (notice) {
    (void)notice->GetByte(u"cNotifyMsgType", &type);
    (void)notice->GetDword(u"dwUin", &uin);
  }
  const ComPtr<IAddBuddyMgr> dialogs = core.Service<IAddBuddyMgr>();
  if (!dialogs) return;
  // The second argument tells the two types apart: type 2 passes false, type 5 passes true. The
  // account comes from the item's key, the uin from the notice and the identity text from the
  // message pack.
  if (type == 2 || type == 5) {
    ComPtr<IBaseData> request;
    if (!BaseData::CreateData(request.Put())) return;
    (void)request->SetStr(u"strIdentity", BaseData::Wide(text));
    (void)request->SetDword(u"dwUin", uin);
    (void)request->SetStr(u"strAccount", BaseData::Wide(account));
    (void)dialogs->ShowAddByOtherDlg(request.get(), type != 2);
  } else {
    (void)dialogs->ShowMsgDlg(BStr(text).get());
  }
}

// Calls `each` with every data object of the array, in order.
template <typename Each>
void ForEachItem(IBaseArray* items, Each each) {
  UINT count = 0;
  if (!items || FAILED(items->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    if (SUCCEEDED(items->GetData(i, item.Put())) && item) each(item.get());
  }
}

}  // namespace

HRESULT ShowContactNotices(EventCore& core, BSTR mainType, BSTR subType, IBaseArray* items) {
  if (ToQString(mainType) != u"system"_s || ToQString(subType) != u"3"_s) return S_OK;
  ForEachItem(items, [&](IBaseData* item) { ShowContactNotice(core, item); });
  return S_OK;
}

HRESULT ShowGroupNotices(EventCore& core, BSTR mainType, BSTR subType, IBaseArray* items) {
  if (ToQString(mainType) != u"system"_s) return S_OK;
  const QString sub = ToQString(subType);
  if (sub != u"4"_s && sub != u"teachmsg"_s) return S_OK;
  ForEachItem(items, [&](IBaseData* item) {
    const ComPtr<IGroupSysMsg> messages = core.Service<IGroupSysMsg>();
    // Leaves only the lambda, so the walk goes on with the next item.
    if (!messages) return;
    if (sub == u"4"_s)
      (void)messages->ShowGroupSysMsgDlg(subType, item);
    else
      (void)messages->DeliverGroupSysMsg(item);
  });
  return S_OK;
}

HRESULT OnLessonEvent(EventCore& core, DWORD event, IBaseData* notice) {
  if ((event != GroupNotice::kLessonStarted && event != GroupNotice::kLessonEnded) || !notice) return S_OK;
  DWORD group = 0;
  (void)notice->GetDword(u"dwGroupId", &group);
  // Only a start looks for an open chat. An end skips this test, because a start item may have
  // been queued before the chat was opened.
  if (event == GroupNotice::kLessonStarted) {
    if (const ComPtr<IChatSessionMgr> sessions = core.Service<IChatSessionMgr>()) {
      ComPtr<IChatSession> open;
      if (SUCCEEDED(sessions->FindSession(group, kChatSessionGroup, open.Put())) && open) return S_OK;
    }
  }
  // The group number is the key, so the start and end items of group 5001 both carry "5001".
  const ComPtr<IBaseData> item = NewSystemItem(group, u"teachmsg"_s, notice);
  if (!item) return E_OUTOFMEMORY;
  // Must be set before routing, as the receivers get the item there; apart from the notice inside,
  // this field is all that distinguishes an end from a start.
  if (event == GroupNotice::kLessonEnded) (void)item->SetStr(u"DELETE_teachmsg", u"DELETE_prepare");
  (void)RouteSystemItem(core, item.get());
  return S_OK;
}

}  // namespace homedeck::events
