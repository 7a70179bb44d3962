/*
 * Shows the hall page in a dialog and turns a group picked there into an open chat. NewGroupHall
 * checks the address and creates the window; WM_CREATE makes the web view, and OnInitDialog loads
 * the page into it. A choice comes back from the view as kMsgGroupChosen, whose wParam is the
 * group number passed on to the services.
 */
#include "hall/group_hall_dlg.h"

#include "hall/hall_address.h"
#include "hall/hall_services.h"
#include "manager/dialog_templates.h"
#include "manager/module_log.h"
#include "manager/window_front.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

CDlgGroupHall::CDlgGroupHall(std::unique_ptr<homedeck::hall::HallServices> services)
    : CCommonDlg(homedeck::templates::kGroupHall, nullptr), m_services(std::move(services)) {
  m_templateSize = kSize;
}

CDlgGroupHall::~CDlgGroupHall() {
  if (m_view.GetSafeHwnd()) m_view.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgGroupHall::OnInitDialog() {
  homedeck::BringToForeground(this);
  CCommonDlg::OnInitDialog();
  SetWindowText(u"群分类列表"_s);
  SetCaption(u"群分类列表"_s, FALSE);
  // Centred at its full size, not in the screen's corner.
  MoveWindow(0, 0, kSize.cx, kSize.cy);
  CenterWindow();
  m_address = m_services->GroupBoxUrl();
  // Set before the navigation, since the view judges each group choice against this address.
  m_view.SetHallAddress(m_address);
  if (homedeck::hall::IsLoadableHallAddress(m_address)) {
    m_view.Navigate2(m_address);
  } else {
    homedeck::WriteModuleLog(u"CDlgGroupHall", 2, u"-", __LINE__, u"--", u"hall page not loaded: not a web address\n");
  }
  m_view.ShowWindow(SW_SHOW);
  return TRUE;
}

LRESULT CDlgGroupHall::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CCommonDlg::WindowProc(message, wParam, lParam);
      // A base result of -1 aborts the window's creation, so no view is made for it.
      if (created == -1) return -1;
      (void)m_view.CreateView(WS_CHILD, CRect(), this, kViewId);
      return 0;
    }
    case WM_SIZE:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        // A WM_SIZE may come before the view's window exists.
        if (m_view.GetSafeHwnd()) {
          const int cx = LOWORD(DWORD(lParam));
          const int cy = HIWORD(DWORD(lParam));
          // Leaves 2 pixels at the left and right, 30 on top and 4 below: a 905 by 549 client area
          // gives a 901 by 515 view.
          m_view.MoveWindow(2, 30, cx - 4, cy - 34);
        }
      });
    case CHallList::kMsgGroupChosen:
      m_services->OpenGroupChat(DWORD(wParam), GetSafeHwnd());
      return 0;
    default:
      return CCommonDlg::WindowProc(message, wParam, lParam);
  }
}

namespace homedeck {

std::unique_ptr<CWnd> NewGroupHall(HWND) {
  std::unique_ptr<hall::HallServices> services = hall::NewPlatformHallServices();
  // Without its page the hall would be a blank window.
  if (!hall::IsLoadableHallAddress(services->GroupBoxUrl())) return nullptr;
  auto hall = std::make_unique<CDlgGroupHall>(std::move(services));
  if (!hall->Create(templates::kGroupHall, nullptr)) return nullptr;
  return hall;
}

}  // namespace homedeck
