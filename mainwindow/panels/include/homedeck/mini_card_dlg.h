// The contact hover card of the chat windows (template 644): the contact's head picture, name
// and remark, residence, stock-market age, investment experience and links to the contact's
// pages, shown top-most beside a head picture without taking the focus. The host writes the
// Uin, the compact flag (before Create) and the pending flag, and reads the hovered flag.
#pragma once

#include <memory>

#include "port/types.h"
#include "port/visibility.h"

class CWnd;

namespace homedeck::cards {
class ContactCard;
}

class ZV_API CMiniCardDlg {
 public:
  static constexpr UINT kTemplateId = 644;

  CMiniCardDlg();
  ~CMiniCardDlg();
  CMiniCardDlg(const CMiniCardDlg&) = delete;
  CMiniCardDlg& operator=(const CMiniCardDlg&) = delete;

  // Creates the card window with the desktop as parent, not shown. TRUE when it exists.
  BOOL Create();
  // The card window; null before Create.
  CWnd* Window() const;

  // Fills the card for the Uin; with `requestFromServer` the contact's information is also
  // asked of the server (not for the own account), and the answer refreshes a visible card.
  void Refresh(BOOL requestFromServer);
  // Places the card beside `anchor` (screen coordinates) at `top` and shows it.
  void ShowBeside(int top, const RECT& anchor);
  void Hide();
  BOOL IsVisible() const;

  void SetUin(DWORD uin);
  DWORD GetUin() const;
  // Hides the detail lines and stops the card's own hiding; set before Create.
  ZV_LOCAL void SetCompact(bool compact);
  // True while the pointer rests on the host's item: the card does not hide itself.
  void SetPending(bool pending);
  // The pointer rests on the card.
  bool IsHovered() const;

  homedeck::cards::ContactCard& GetCard() { return *m_card; }

 private:
  std::unique_ptr<homedeck::cards::ContactCard> m_card;
};
