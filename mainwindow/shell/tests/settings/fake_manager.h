// A main-window manager that records what the settings component asks of it.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "homedeck/homedeck_mgr.h"

namespace homedeck_test {

class FakeManager final : public ComObject<FakeManager, SingleThreadCount, IHomedeckMgr> {
 public:
  struct Box {
    QString caption;
    QString text;
    UINT kind;
    CWnd* parent;
  };
  std::vector<LONG> topMost;
  std::vector<LONG> autoHide;
  std::vector<Box> boxes;
  // Called inside ApplyTopMost and ApplyAutoHide, to look at the store at that moment.
  std::function<void()> onApply;

  HRESULT ApplyTopMost(LONG flag) override {
    topMost.push_back(flag);
    if (onApply) onApply();
    return S_OK;
  }
  HRESULT ApplyAutoHide(LONG flag) override {
    autoHide.push_back(flag);
    if (onApply) onApply();
    return S_OK;
  }
  HRESULT ShowMessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) override {
    boxes.push_back({caption, text, kind, parent});
    return S_OK;
  }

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

 private:
  friend class ComObject<FakeManager, SingleThreadCount, IHomedeckMgr>;
  ~FakeManager() override = default;
};

}  // namespace homedeck_test
