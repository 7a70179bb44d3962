// A base for test stand-ins of the main-window manager: every operation answers E_NOTIMPL, so
// a stand-in overrides only the operations its test watches and still fills the whole table
// that real callers reach.
#pragma once

#include "interfaces/homedeck.h"

namespace testing_stubs {

class HomedeckMgrStub : public IHomedeckMgr {
 public:
  HRESULT Reserved0(LONG) override { return E_NOTIMPL; }
  HRESULT HideAllWindows() override { return E_NOTIMPL; }
  HRESULT MaximizeMainWindow() override { return E_NOTIMPL; }
  HRESULT WidenMainWindow(LONG) override { return E_NOTIMPL; }
  // No handle is written through the HWND pointer, so a test whose caller goes on to use the
  // window must override this and supply one.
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
  // Returns at once and shows nothing, so a test does not wait for a user; the result is a failure
  // code, not the code of a pressed button.
  HRESULT ShowMessageBox(const QString&, const QString&, UINT, CWnd*) override { return E_NOTIMPL; }
  HRESULT ShowOwnStockDialog(LONG) override { return E_NOTIMPL; }
  // Text the caller placed in the QString is still there after the failure; a test of accepted
  // input must override this to write the text and return success.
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
  // Returns a plain LONG, where E_NOTIMPL would be nonzero and read as open; 0 reads as closed.
  LONG IsQuestionCentreOpen() override { return 0; }
  HRESULT AddQuestionRecord(IBaseData*) override { return E_NOTIMPL; }
  HRESULT ShowLectureNotice(DWORD, IBaseData*, CWnd*) override { return E_NOTIMPL; }
  HRESULT CloseLectureNotice(DWORD) override { return E_NOTIMPL; }
  HRESULT ShowGroupHall() override { return E_NOTIMPL; }
};

}  // namespace testing_stubs
