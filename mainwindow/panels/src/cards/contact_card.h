// The contact hover card: head picture, name and remark, residence, stock-market age,
// investment experience and links to the contact's community page and miniblog, shown beside
// a head picture without taking the focus. The main window and the chat windows use the same
// card with their own template, control ids, check period and a few behaviours (ContactCardKind).
#pragma once

#include <memory>

#include "cards/card_hide_timers.h"
#include "cards/card_label.h"
#include "homedeck/header_static.h"
#include "lookkit/my_base_dlg.h"
#include "lookkit/statics.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"

class QObject;

namespace homedeck::cards {

class CardServices;
class ContactCardSink;

struct ContactCardKind {
  bool chat;  // the chat windows' card
  UINT templateId;
  UINT head;
  UINT name;
  UINT residence;
  UINT stockAge;
  UINT experience1;
  UINT experience2;
  UINT community;
  UINT miniBlog;
  UINT status;
  UINT checkPeriod;  // timer 103
};

inline constexpr ContactCardKind kMainWindowCard{false, 6021, 6037, 6041, 6040, 6038,
                                                 6039,  6076, 6282, 6301, 6047, 1000};
inline constexpr ContactCardKind kChatWindowCard{true, 644, 524, 528, 527, 525, 526, 530, 721, 722, 529, 100};

class ZV_TEST_API ContactCard : public CMyBaseDlg {
 public:
  static constexpr UINT_PTR kCheckTimer = homedeck::cards::kCardCheckTimer;
  static constexpr UINT_PTR kLeaveTimer = homedeck::cards::kCardLeaveTimer;
  static constexpr UINT_PTR kKeepOpenTimer = homedeck::cards::kCardKeepOpenTimer;
  static constexpr UINT kKeepOpenMs = homedeck::cards::kCardKeepOpenMs;
  static constexpr UINT kLeaveMs = 500;
  static constexpr UINT kHoverMs = 50;
  static constexpr UINT kCommunityClicked = 2025;
  static constexpr UINT kMiniBlogClicked = 2026;
  static constexpr COLORREF kNameColour = RGB(28, 116, 208);
  static constexpr COLORREF kTextColour = RGB(9, 22, 47);
  static constexpr int kHeadSize = 67;
  static constexpr int kNameLimit = 140;
  static constexpr int kOwnNameLimit = 70;  // the own card of the main window

  ContactCard(const ContactCardKind& kind, std::shared_ptr<CardServices> services);
  ~ContactCard() override;

  // Creates the window (desktop parent, not shown); TRUE when it exists afterwards.
  BOOL CreateCard();
  // Fills every control for the Uin; with `requestFromServer` also asks the server for the
  // contact's information (not for the own account).
  void Refresh(BOOL requestFromServer);
  // Places the card beside `anchor` (screen) at `top` and shows it without activating it.
  void ShowBeside(int top, const RECT& anchor);
  void HideCard();

  const ContactCardKind& GetKind() const { return m_kind; }
  const CToolTipCtrl& GetToolTips() const { return m_tips; }
  const CHeaderStatic& GetHead() const { return m_head; }

  // Written by the host: the contact (0 none), compact mode (before creation), pending.
  DWORD m_uin = 0;
  bool m_compact = false;
  bool m_pending = true;
  // Read by the host: the last hover-tracking request succeeded.
  bool m_hovered = false;
  // The id of the running timer 1002, 0 while it is not running.
  UINT_PTR m_keepOpen = 0;

  // Contact events (through the sinks).
  void OnStatusEvent(LONG event, DWORD uin);
  void OnInfoEvent(LONG event, DWORD uin);

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool IsSelf() const;
  bool PointerInside();
  bool OnName(POINT screen) const;
  bool OnHead(POINT screen) const;
  void CreateControls();
  void FitName(const QString& text);
  void SetLink(CHyperLink& link, CWnd& control, const QString& text, UINT message);
  void NameActions(LONG showRemark);
  void HeadAction();
  void OnTimer(UINT_PTR id);
  void OnPointerMove();
  bool OnNcClick(POINT screen);

  const ContactCardKind m_kind;
  std::shared_ptr<CardServices> m_services;
  CFont m_bold;
  CToolTipCtrl m_tips;
  CHeaderStatic m_head;
  CardLabel m_name;
  CardLabel m_residence;
  CardLabel m_stockAge;
  CardLabel m_experience1;
  CardLabel m_experience2;
  CardLabel m_status;
  CWnd m_communityControl;
  CWnd m_miniBlogControl;
  CHyperLink m_community;
  CHyperLink m_miniBlog;
  ComPtr<ContactCardSink> m_statusSink;
  ComPtr<ContactCardSink> m_infoSink;
  std::unique_ptr<QObject> m_headClicks;
  bool m_sinksRegistered = false;
};

}  // namespace homedeck::cards

// The main window's contact card (template 6021).
class ZV_TEST_API CMiniCard : public homedeck::cards::ContactCard {
 public:
  explicit CMiniCard(std::shared_ptr<homedeck::cards::CardServices> services);
  CMiniCard();
};
