// The header strip a member list may show above its rows: a text and, when its link is on, a
// link picture that shields every member of the group or lifts the shield (message 1125 to
// the owner window; shielding asks first).
#pragma once

#include <functional>
#include <utility>

#include <QString>

#include "module/talkpane_service.h"
#include "port/ui/header_ctrl.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class ZV_TEST_API CMemListHeader : public CHeaderCtrl {
 public:
  explicit CMemListHeader(ServiceSource services = talkpane::PlatformService) : m_services(std::move(services)) {}

  // The link area in client coordinates.
  static constexpr RECT kLinkArea{85, 2, 160, 18};

  QString m_text;
  BOOL m_allShielded = FALSE;
  CWnd* m_owner = nullptr;
  BOOL m_linkEnabled = FALSE;
  // Asks the user whether to shield every member; the main window's yes-no box by default.
  std::function<bool(CWnd*)> confirmShieldAll;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPaint(CDC* dc);
  void OnLButtonDown(POINT point);

  ServiceSource m_services;  // where the main window manager is found
};
