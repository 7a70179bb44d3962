// The group category hall "群分类列表": a skinned dialog showing the platform's page of group
// categories; a group the user picks there opens its chat.
#pragma once

#include <memory>

#include "hall/hall_list.h"
#include "lookkit/common_dlg.h"
#include "port/visibility.h"

namespace homedeck::hall {
class HallServices;
}

class ZV_TEST_API CDlgGroupHall : public CCommonDlg {
 public:
  static constexpr UINT kViewId = 60120;
  static constexpr CSize kSize{905, 549};

  explicit CDlgGroupHall(std::unique_ptr<homedeck::hall::HallServices> services);
  ~CDlgGroupHall() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CHallList& GetView() { return m_view; }
  const QString& Address() const { return m_address; }

 private:
  std::unique_ptr<homedeck::hall::HallServices> m_services;
  CHallList m_view;
  QString m_address;
};

namespace homedeck {
// A hall window (template 6240, desktop parent), created, not shown; null when it could not be
// made or has no web address to load. The main window manager shows it.
ZV_TEST_API std::unique_ptr<CWnd> NewGroupHall(HWND mainWindow);
}  // namespace homedeck
