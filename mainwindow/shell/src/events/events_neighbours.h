// Services of other modules that the notice handlers call, declared up to the operations
// used in their owners' slot order, in a namespace of their own so that they never meet the
// owners' declarations in one program.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

namespace homedeck::events::neighbours {

// The add-contact service of the user dialogs.
struct IAddBuddyMgr : IUnknown {
  static constexpr IID iid = "{90CB751F-56EE-4A46-A5EE-0E4B228FEB2B}"_guid;
  virtual HRESULT AddContact(IBaseData* contact) = 0;                  // 3
  virtual HRESULT ShowAddDlg(BSTR prompt, DWORD uin) = 0;              // 4
  // The notice that another user added the user ("strIdentity", "dwUin", "strAccount");
  // `needsAnswer` when the user may still accept or refuse.
  virtual HRESULT ShowAddByOtherDlg(IBaseData* request, BOOL needsAnswer) = 0;  // 5
  virtual HRESULT ShowMsgDlg(BSTR text) = 0;                           // 6

 protected:
  ~IAddBuddyMgr() = default;
};

// Chat session kinds.
inline constexpr LONG kSessionGroup = 1;
// The group window's command that joins the group's lesson (asking first when the user is in
// another group's lesson).
inline constexpr int kActionJoinLesson = 106;

struct IChatSession : IDispatch {
  static constexpr IID iid = "{2D615762-0746-4B9E-B2F4-452492129F3A}"_guid;
  virtual HRESULT Initialize(DWORD key, int type, IBaseData* context) = 0;  // 7
  virtual HRESULT GetKey(DWORD* key, int* type) = 0;                         // 8
  virtual HRESULT GetFramePosition(IBaseData** position) = 0;                // 9
  virtual HRESULT GetWindowHandle(HWND* window) = 0;                         // 10
  virtual HRESULT Close() = 0;                                               // 11
  virtual HRESULT OnWindowEvent(int event, IBaseData* data) = 0;             // 12
  virtual HRESULT SendInput() = 0;                                           // 13
  virtual HRESULT DoAction(int action, IBaseData* param) = 0;                // 14

 protected:
  ~IChatSession() = default;
};

struct IChatSessionMgr : IUnknown {
  static constexpr IID iid = "{B295591C-D347-400A-BA29-F4F9F9A91C39}"_guid;
  // Opens or raises the chat window of (key, type); the caller releases the session.
  virtual HRESULT OpenSession(DWORD key, LONG type, IBaseData* context, IChatSession** session) = 0;
  // The open session of (key, type), or a failure and null.
  virtual HRESULT FindSession(DWORD key, LONG type, IChatSession** session) = 0;
  // Closes the session's window; 0x80070490 when there is none.
  virtual HRESULT RemoveSession(DWORD key, LONG type) = 0;
  // The number of open chat sessions; E_INVALIDARG without an output.
  virtual HRESULT GetSessionCount(int* count) = 0;

 protected:
  ~IChatSessionMgr() = default;
};

// The settings dialog of the user dialogs.
struct IUserConfigMgr : IUnknown {
  static constexpr IID iid = "{87BACB2A-4BF9-4AD1-A392-D01088ED17F1}"_guid;
  virtual HRESULT ShowConfigDlg(LONG page) = 0;  // 3

 protected:
  ~IUserConfigMgr() = default;
};

// The find dialog: page 0 people, 1 groups.
struct IContactFingerFrameMgr : IUnknown {
  static constexpr IID iid = "{F5CA49DA-FC05-427F-9973-ABF67E4B6CCE}"_guid;
  virtual HRESULT ShowFindDlg(LONG page) = 0;  // 3

 protected:
  ~IContactFingerFrameMgr() = default;
};

}  // namespace homedeck::events::neighbours
