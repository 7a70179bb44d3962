// The chat session with a user outside the own list (session type 2), carried by a temporary
// session of Kernel that the context of Initialize describes. Kernel also collects the
// session's (inert) temporary-message extension.
#pragma once

#include "interfaces/platform_core.h"
#include "kinds/contact_chat_session.h"
#include "shared/base_data.h"

namespace talkpane {

inline constexpr CLSID CLSID_CTempChatSession = "{0B46A1AE-367A-4356-8190-0CBE0AC0D5D6}"_guid;

class CTempChatSession
    : public ComObject<CTempChatSession, SingleThreadCount, CContactChatSession, DispatchStub<IIMComponent>> {
 public:
  CTempChatSession();

  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IIMComponent
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) override;
  // Shows nothing; S_OK for a status event with data, else E_FAIL.
  HRESULT OnContactStatus(LONG event, DWORD uin, IBaseData* data) override;
  // Event 8 (the temporary black list changed): the put-out button's tip follows the list.
  HRESULT OnSessionEvent(DWORD uin, int event, IBaseData* data);
  // The reply of the profile request of "add as contact".
  HRESULT OnProfile(LONG code, DWORD requestKey, IBaseData* profile);

 protected:
  ~CTempChatSession() override;

  DWORD InvalidMsgCode() const override { return 0xA0009; }
  LONG Kind() const override { return kChatSessionTemp; }
  BYTE ReportKind() const override { return kReportTempUser; }
  int OpeningTipLifetime() const override { return 5000; }
  QString TitleName() const override;
  HRESULT OnOwnToolButton(UINT button) override;
  void KeepContext(IBaseData* context) override { m_context = context; }
  bool SessionExpired() override;

 private:
  // The Kernel temporary session of the context; null when there is none.
  ComPtr<ITempSession> TempSession(ITempSessionMgr* sessions);
  HRESULT PickForDiscussion();
  HRESULT RequestProfile();

  ComPtr<IBaseData> m_context;
  MemberSinkSlot<CChatSessionEvtSink<CTempChatSession>, IChatSessionEvt> m_sessionEvents;
  MemberSinkSlot<CKeyedRequestSink<CTempChatSession, IKeyedCallbackSink3>, IKeyedCallbackSink3> m_profileReply;
  MemberSinkSlot<CTempSessionSink<CTempChatSession>, ITempMsgExtension> m_extension;
};

}  // namespace talkpane
