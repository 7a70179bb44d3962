// The group hover card of the main window (template 6190): the group's head picture, its name
// followed by its number, and its notice, shown beside a group's head picture without taking
// the focus. A click on the name opens the group management dialog.
#pragma once

#include <memory>

#include "cards/card_hide_timers.h"
#include "cards/card_label.h"
#include "homedeck/header_static.h"
#include "lookkit/my_base_dlg.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

namespace homedeck::cards {
class CardServices;
}

class ZV_TEST_API CGroupMiniCard : public CMyBaseDlg {
 public:
  static constexpr UINT kTemplateId = 6190;
  static constexpr UINT kHeadId = 6083;
  static constexpr UINT kNameId = 6084;
  static constexpr UINT kNoticeId = 6101;
  static constexpr UINT_PTR kCheckTimer = homedeck::cards::kCardCheckTimer;
  static constexpr UINT kCheckPeriod = 1000;
  static constexpr UINT_PTR kLeaveTimer = homedeck::cards::kCardLeaveTimer;
  static constexpr UINT kLeaveMs = 500;
  static constexpr UINT_PTR kKeepOpenTimer = homedeck::cards::kCardKeepOpenTimer;
  static constexpr UINT kKeepOpenMs = homedeck::cards::kCardKeepOpenMs;
  static constexpr UINT kHoverMs = 50;
  static constexpr COLORREF kNameColour = RGB(28, 116, 208);
  // The notice in the contact card's dark ink: white text vanished on the light card picture.
  static constexpr COLORREF kTextColour = RGB(9, 22, 47);
  static constexpr int kHeadSize = 67;
  static constexpr CSize kCardSize{250, 135};
  static constexpr int kLabelLeft = 82;
  // The name takes what the card leaves right of the head picture: a name with its number
  // ("Morning Market(50001)") was cut at 140 pixels in this font.
  static constexpr int kNameLimit = kCardSize.cx - kLabelLeft - 5;

  explicit CGroupMiniCard(std::shared_ptr<homedeck::cards::CardServices> services);
  CGroupMiniCard();
  ~CGroupMiniCard() override;

  // Creates the window (desktop parent, not shown); TRUE when it exists afterwards.
  BOOL CreateCard();
  // Fills the name and notice for the group number; the head picture in every case.
  void Refresh();
  // Places the card beside `anchor` (screen) at `top` and shows it without activating it.
  void ShowBeside(int top, const RECT& anchor);
  void HideCard();

  const CHeaderStatic& GetHead() const { return m_head; }

  // Written by the host.
  DWORD m_group = 0;
  bool m_pending = true;
  // Read by the host.
  bool m_hovered = false;
  UINT_PTR m_keepOpen = 0;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool PointerInside();
  bool OnName(POINT screen) const;
  void OnTimer(UINT_PTR id);

  std::shared_ptr<homedeck::cards::CardServices> m_services;
  CFont m_bold;
  CToolTipCtrl m_tips;
  CHeaderStatic m_head;
  homedeck::cards::CardLabel m_name;
  homedeck::cards::CardLabel m_notice;
};
