// The chat session of a contact of the own list (session type 0), keyed by the contact's Uin.
#pragma once

#include "kinds/contact_chat_session.h"

namespace talkpane {

inline constexpr CLSID CLSID_CBuddyChatSession = "{1D5AE6BD-6C50-4C83-9238-6AD30B8065A4}"_guid;

class CBuddyChatSession : public ComObject<CBuddyChatSession, SingleThreadCount, CContactChatSession> {
 public:
  talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) override;
  HRESULT OnContactStatus(LONG event, DWORD uin, IBaseData* data) override;

 protected:
  ~CBuddyChatSession() override = default;

  DWORD InvalidMsgCode() const override { return 0x2000B; }
  LONG Kind() const override { return kChatSessionBuddy; }
  BYTE ReportKind() const override { return kReportBuddy; }
  int OpeningTipLifetime() const override { return 0; }
  // The remark when there is one, else the contact's name.
  QString TitleName() const override;
  HRESULT OnOwnToolButton(UINT button) override;
  void OnControlEvent(DWORD control) override;
};

}  // namespace talkpane
