// What Sundrix's test programs share: a table of services that the classes under test look
// services up through, and stubs of the larger neighbour services that answer every operation
// with E_NOTIMPL (null, 0), so that each fake overrides only what its test watches.
#pragma once

#include <QString>
#include <map>

#include "frame/module_services.h"
#include "frame/neighbours.h"
#include "homedeck/homedeck_mgr.h"
#include "kernel/msg_chain.h"
#include "kernel/session_neighbours.h"
#include "port/bstr.h"
#include "shared/base_data.h"

namespace sundrix_test {

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.put());
  return data;
}

inline QString Str(IBaseData* data, LPCWSTR key) {
  QString text;
  (void)BaseData::GetStr(data, key, text);
  return text;
}

// Services by interface identifier; anything else is missing (E_FAIL, as the platform answers).
class ServiceTable {
 public:
  void add(REFIID iid, IUnknown* service) { m_services[iid] = ComPtr<IUnknown>(service); }
  template <typename I>
  void add(I* service) {
    add(uuidof<I>(), service);
  }
  void remove(REFIID iid) { m_services.erase(iid); }
  sundrix::ServiceSource source() const {
    return [this](REFIID riid, void** out) -> HRESULT {
      *out = nullptr;
      const auto it = m_services.find(riid);
      if (it == m_services.end()) return E_FAIL;
      return it->second->QueryInterface(riid, out);
    };
  }

 private:
  std::map<GUID, ComPtr<IUnknown>> m_services;
};

struct HomedeckMgrStub : IHomedeckMgr {
  HRESULT Reserved0(LONG) override { return E_NOTIMPL; }
  HRESULT HideAllWindows() override { return E_NOTIMPL; }
  HRESULT MaximizeMainWindow() override { return E_NOTIMPL; }
  HRESULT WidenMainWindow(LONG) override { return E_NOTIMPL; }
  HRESULT Startup(HWND*, LONG) override { return E_NOTIMPL; }
  HRESULT EnterMainWindow() override { return E_NOTIMPL; }
  HRESULT SetStatusLine(const QString&) override { return E_NOTIMPL; }
  HRESULT LogoutToLogin() override { return E_NOTIMPL; }
  HRESULT HideProgressPanel() override { return E_NOTIMPL; }
  HRESULT ShowContactInfo(DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT ForgetContactInfo(DWORD) override { return E_NOTIMPL; }
  HRESULT ShowOrCloseWindow(DWORD, WORD, WORD) override { return E_NOTIMPL; }
  HRESULT ApplyTopMost(LONG) override { return E_NOTIMPL; }
  HRESULT ApplyAutoHide(LONG) override { return E_NOTIMPL; }
  HRESULT HideLoginWindow() override { return E_NOTIMPL; }
  HRESULT ShowOwnProfile() override { return E_NOTIMPL; }
  HRESULT ForgetOwnProfile() override { return E_NOTIMPL; }
  HRESULT ShowMessageManager(const QString&, LONG) override { return E_NOTIMPL; }
  HRESULT ForgetMessageManager() override { return E_NOTIMPL; }
  HRESULT OpenMessageRecord(HWND, DWORD, const QString&, HWND*, DWORD, DWORD, DWORD, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT ShowRemark(DWORD) override { return E_NOTIMPL; }
  HRESULT PickForGroup(LONG, CWnd*) override { return E_NOTIMPL; }
  HRESULT Reserved1(LONG) override { return E_NOTIMPL; }
  HRESULT PickForDiscussion(IBaseArray*, LONG, CWnd*) override { return E_NOTIMPL; }
  HRESULT Reserved2(LONG) override { return E_NOTIMPL; }
  HRESULT ShowGroupOption(LONG, DWORD, DWORD, const QString&, const QString&, DWORD) override { return E_NOTIMPL; }
  HRESULT ForgetGroupOption(DWORD) override { return E_NOTIMPL; }
  HRESULT FocusStockSearch() override { return E_NOTIMPL; }
  HRESULT RepaintContactList(LONG) override { return E_NOTIMPL; }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT PickContactsModal(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT ShowMessageBox(const QString&, const QString&, UINT, CWnd*) override { return E_NOTIMPL; }
  HRESULT ShowOwnStockDialog(LONG) override { return E_NOTIMPL; }
  HRESULT InputBox(const QString&, const QString&, QString*, LONG) override { return E_NOTIMPL; }
  HRESULT PopupNotice(const QString&, const QString&, const QString&, LONG) override { return E_NOTIMPL; }
  HRESULT ExpandDefaultFolders() override { return E_NOTIMPL; }
  HRESULT RefreshOwnInfo() override { return E_NOTIMPL; }
  HRESULT HoverOwnCard(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT ShowRegister() override { return E_NOTIMPL; }
  HRESULT SelectLoginAccount(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT SetActiveClassroom(void*) override { return E_NOTIMPL; }
  void* GetActiveClassroom() override { return nullptr; }
  HRESULT ShowQuestionDialog(LONG, BYTE, DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT CloseQuestionDialog(LONG) override { return E_NOTIMPL; }
  LONG IsQuestionCentreOpen() override { return 0; }
  HRESULT AddQuestionRecord(IBaseData*) override { return E_NOTIMPL; }
  HRESULT ShowLectureNotice(DWORD, IBaseData*, CWnd*) override { return E_NOTIMPL; }
  HRESULT CloseLectureNotice(DWORD) override { return E_NOTIMPL; }
  HRESULT ShowGroupHall() override { return E_NOTIMPL; }

 protected:
  ~HomedeckMgrStub() = default;
};

struct HomedeckSettingStub : DispatchStub<IHomedeckSetting> {
  HRESULT GetAutoStart(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetAutoStart(BOOL) override { return E_NOTIMPL; }
  HRESULT GetTopMost(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetTopMost(BOOL) override { return E_NOTIMPL; }
  HRESULT GetAutoHide(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetAutoHide(BOOL) override { return E_NOTIMPL; }
  HRESULT GetNoExit(BOOL*) override { return E_NOTIMPL; }
  HRESULT SetNoExit(BOOL) override { return E_NOTIMPL; }
  HRESULT GetWindowPos(BSTR, RECT*) override { return E_NOTIMPL; }
  HRESULT SetWindowPos(BSTR, int, int, int, int) override { return E_NOTIMPL; }
  HRESULT GetSoundConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT SetSoundConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT PlaySoundFile(BSTR, BOOL, BOOL, BOOL) override { return E_NOTIMPL; }
  HRESULT GetStatusConfig(DWORD, BOOL*, DWORD*, BYTE*, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetStatusConfig(DWORD, BOOL, DWORD, BYTE, BOOL) override { return E_NOTIMPL; }
  HRESULT GetUpdateMode(DWORD, BYTE*) override { return E_NOTIMPL; }
  HRESULT SetUpdateMode(DWORD, BYTE) override { return E_NOTIMPL; }
  HRESULT GetAgentConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetAgentConfig(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetBuddyConfig(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetBuddyConfig(DWORD, IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetContactHeadMode(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetContactHeadMode(DWORD) override { return E_NOTIMPL; }
  HRESULT IsPutOut(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT IsShielded(DWORD, DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetPutOutList(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetPutOutList(IBaseArray*) override { return E_NOTIMPL; }
  HRESULT SetShieldList(DWORD, IBaseArray*) override { return E_NOTIMPL; }
  HRESULT GetShieldList(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetShieldCount(DWORD, int*) override { return E_NOTIMPL; }
  HRESULT GetVideoConfig(IBaseData**) override { return E_NOTIMPL; }
  HRESULT SetVideoConfig(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetVideoWindowSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetVideoWindowSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetMicrophoneSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetMicrophoneSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetSpeakerSize(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetSpeakerSize(DWORD) override { return E_NOTIMPL; }
  HRESULT GetNetOperatorsType(BYTE*) override { return E_NOTIMPL; }
  HRESULT SetNetOperatorsType(BYTE) override { return E_NOTIMPL; }
  HRESULT GetGiftXmlFileVersion(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetGiftXmlFileVersion(DWORD) override { return E_NOTIMPL; }
  HRESULT GetPresentGiftUrl(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetPresentGiftUrl(BSTR) override { return E_NOTIMPL; }
  HRESULT GetGroupBoxUrl(BSTR*) override { return E_NOTIMPL; }
  HRESULT SetGroupBoxUrl(BSTR) override { return E_NOTIMPL; }

 protected:
  ~HomedeckSettingStub() = default;
};

struct TrayMgrStub : sundrix::neighbours::ITrayMgr {
  HRESULT SetMsgOrder(int) override { return E_NOTIMPL; }
  HRESULT RefreshStatusIcon(DWORD, BSTR, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT RemoveTrayIcon() override { return E_NOTIMPL; }
  HRESULT AddPendingMsg(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }

 protected:
  ~TrayMgrStub() = default;
};

struct MsgChainStub : IMsgChain {
  HRESULT GetMainType(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSubType(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT AddMsg(IBaseData*, DWORD*) override { return E_NOTIMPL; }
  HRESULT AddMsgs(IBaseArray*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT RemoveMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetMsgIds(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetMsg(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT Match(BSTR, BSTR, BSTR, BOOL*) override { return E_NOTIMPL; }
  HRESULT TakeMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT TakeFirst() override { return E_NOTIMPL; }
  HRESULT TakeLast() override { return E_NOTIMPL; }
  HRESULT TakeAll() override { return E_NOTIMPL; }

 protected:
  ~MsgChainStub() = default;
};

}  // namespace sundrix_test
