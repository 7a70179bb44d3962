// The modeless contact-information window: the contact's head picture beside the profile
// form, OK to fetch the profile again and Cancel to close. It deletes itself once its window
// is gone and tells the main-window manager, which keeps one window per Uin.
#pragma once

#include <memory>

#include "homedeck/header_static.h"
#include "info/friend_info_view.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "port/visibility.h"

class QObject;

namespace homedeck::info {
inline constexpr int kIdContactHead = 6092;
inline constexpr UINT kIdInfoView = 100081;
}  // namespace homedeck::info

class ZV_TEST_API CFriendInfoDlg : public CCommonDlg {
 public:
  static constexpr CSize kSize{530, 475};

  explicit CFriendInfoDlg(std::shared_ptr<homedeck::info::InfoServices> services);
  ~CFriendInfoDlg() override;

  // Set by the opener before the window is created.
  DWORD m_dwUin = 0;
  int m_nShowRemark = 1;

  // Head, form and caption from the cache (or the search). E_FAIL without the contact
  // information service.
  HRESULT Refill();
  // Asks the server for the long nickname and the information again.
  void Refresh();

  CFriendInfoView& GetView() { return m_view; }
  CHeaderStatic& GetHead() { return m_head; }
  // Lives as long as the dialog object (tests watch it to see the object go).
  QObject* LifeGuard() const { return m_guard.get(); }

  BOOL OnInitDialog() override;
  void OnOK() override { Refresh(); }
  void OnCancel() override { close(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { close(); }

 private:
  void close();
  void PaintBand(CDC* dc);

  std::shared_ptr<homedeck::info::InfoServices> m_services;
  ComPtr<homedeck::info::InfoReply> m_infoReply;
  ComPtr<homedeck::info::InfoReply> m_nickReply;
  ComPtr<ContactInfoEventSink> m_events;
  bool m_registered = false;
  CHeaderStatic m_head;
  CFriendInfoView m_view;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  std::unique_ptr<QObject> m_guard;
};

namespace homedeck::info {
// A contact-information window of the Uin (template 6026, desktop parent), created and not
// shown; it deletes itself when its window is destroyed. Null when the window cannot be made.
ZV_TEST_API CWnd* NewContactInfo(DWORD uin, LONG showRemark, std::shared_ptr<InfoServices> services);
ZV_TEST_API CWnd* NewContactInfo(DWORD uin, LONG showRemark);
}  // namespace homedeck::info
