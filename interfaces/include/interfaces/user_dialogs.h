// The user dialogs' services (add a contact, settings, find, report abuse), served by Sundrix.
// The add-contact and settings services are complete; the others' owners are not built yet:
// theirs are declared up to the operations callers use, in the owner's slot order.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

// The add-contact service of the user dialogs.
struct ZV_INTERFACE IAddBuddyMgr : IUnknown {
  static constexpr IID iid = "{90CB751F-56EE-4A46-A5EE-0E4B228FEB2B}"_guid;
  virtual HRESULT AddContact(IBaseData* contact) = 0;      // 3
  virtual HRESULT ShowAddDlg(BSTR prompt, DWORD uin) = 0;  // 4
  // The notice that another user added the user ("strIdentity", "dwUin", "strAccount");
  // `needsAnswer` when the user may still accept or refuse.
  virtual HRESULT ShowAddByOtherDlg(IBaseData* request, BOOL needsAnswer) = 0;  // 5
  virtual HRESULT ShowMsgDlg(BSTR text) = 0;                                    // 6

 protected:
  ~IAddBuddyMgr() = default;
};

// The settings dialog of the user dialogs.
struct ZV_INTERFACE IUserConfigMgr : IUnknown {
  static constexpr IID iid = "{87BACB2A-4BF9-4AD1-A392-D01088ED17F1}"_guid;
  // Opens the window on the page (0 general, 5 file transfer, 6 audio); an open window is
  // only raised and keeps its page.
  virtual HRESULT ShowConfigDlg(LONG page) = 0;  // 3
  // The window calls this at the end of closing; the service then lets it go.
  virtual HRESULT OnConfigDlgClosed() = 0;  // 4

 protected:
  ~IUserConfigMgr() = default;
};

// The find dialog of the user dialogs.
struct ZV_INTERFACE IContactFingerFrameMgr : IUnknown {
  static constexpr IID iid = "{F5CA49DA-FC05-427F-9973-ABF67E4B6CCE}"_guid;
  // Page 0 people, any other page groups.
  virtual HRESULT ShowFindDlg(LONG page) = 0;  // 3

 protected:
  ~IContactFingerFrameMgr() = default;
};
