/*
 * Supplies what a chat with a listed contact adds to the shared contact session: sending through
 * the buddy session manager, live status tips, the remark as title and starting a discussion. The
 * base class calls these overrides from its own event and toolbar handling.
 */
#include "kinds/buddy_chat_session.h"

#include "interfaces/contact_remark.h"
#include "interfaces/homedeck.h"
#include "interfaces/sessions.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "shared/base_data.h"
#include "sidebar/chat_side_bar.h"
#include "window/chat_dlg.h"

namespace talkpane {

SendOutcome CBuddyChatSession::SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) {
  return SendThroughSessionOf<IBuddySessionMgr>(pack, sendData);
}

// The status is read afresh and not taken from the event's data.
HRESULT CBuddyChatSession::OnContactStatus(LONG event, DWORD uin, IBaseData* data) {
  if (event != 1 || !data) return E_FAIL;
  if (uin != Key()) return S_OK;
  WORD status = 0;
  (void)ContactUtil::GetContactStatus(Services(), Key(), status);
  // While the own account is not online, the strip stays as it is.
  if (!ContactUtil::IsContactOnline(Services(), ContactUtil::GetSelfUin(Services()))) return S_OK;
  // Status 1 clears the strip; 0, 2, 3 and 5 have a tip; others change nothing.
  if (status == 1)
    HideNoticeStrip();
  else if (const QString tip = StatusTip(status); !tip.isEmpty())
    ShowTip(tip, 0);
  return S_OK;
}

QString CBuddyChatSession::TitleName() const {
  QString name = ContactUtil::GetContactName(Services(), Key());
  if (const auto remarks = FindService<IContactRemarkMgr>(Services())) {
    ComPtr<IBaseData> record;
    QString remark;
    if (SUCCEEDED(remarks->GetRemarkInfo(Key(), record.Put())) && record &&
        BaseData::GetStr(record.get(), u"strRemark", remark) && !remark.isEmpty())
      name = remark;
  }
  return name;
}

HRESULT CBuddyChatSession::OnOwnToolButton(UINT button) {
  // E_NOINTERFACE tells the base class that the button is not handled here.
  if (button != kCmdNewDiscussion) return E_NOINTERFACE;
  const auto homedeck = FindService<IHomedeckMgr>(Services());
  ComPtr<IBaseArray> people;
  if (!homedeck || !BaseData::CreateArray(people.Put())) return E_FAIL;
  // The picker starts with both people of this chat.
  for (const DWORD uin : {Key(), ContactUtil::GetSelfUin(Services())}) {
    ComPtr<IBaseData> person;
    if (FAILED(people->CreateData(person.Put())) || !person) return E_FAIL;
    (void)person->SetDword(u"dwUin", uin);
    (void)person->SetDword(u"dwGroupID", 0);
  }
  return homedeck->PickForDiscussion(people.get(), 0, ChatWindow());
}

// The window asks for its side bar (its toggle while there is none).
void CBuddyChatSession::OnControlEvent(DWORD control) {
  if (control == kControlShowProfile) OpenSideBarPage(kSidePageProfile);
}

}  // namespace talkpane
