// The gift dialog: the gift page, the receivers (the group's members with a role), the count,
// the balance, links to the gift details, recharging and cashing out, and the send button. It
// checks the choice and the balance, sends the present-gift request and, when it succeeded,
// tells the group window (message 1676 with the gift line) and closes. It also closes when it
// loses the activation.
#pragma once

#include <memory>
#include <vector>

#include "port/com.h"
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

class CButtonEx;
class CComboBox;
class CGiftWnd;
class CStatic;
struct IBaseData;

namespace talkpane {
inline constexpr UINT kGiftTemplate = 663;
// To the notify window after a gift was sent: wParam the gift line (valid during the call).
inline constexpr UINT kMsgGiftSent = 1676;
// From the gift page to the dialog: send the picked gift now; 0 when the request went out.
inline constexpr UINT kMsgGiftSendNow = 1679;
}  // namespace talkpane

namespace talkpane::gift {
class GiftServices;
class DialogReply;
}  // namespace talkpane::gift

class ZV_TEST_API CGiftDlg : public CDialog {
 public:
  enum ControlId : UINT {
    kDetailsLink = 731,
    kRechargeLink = 677,
    kCashOutLink = 729,
    kSend = 724,
    kTipLine = 735,
    kReceivers = 725,
    kCount = 736,
    kBalance = 726,
    kReceiverLabel = 732,
    kCountLabel = 733,
  };

  CGiftDlg();
  explicit CGiftDlg(std::shared_ptr<talkpane::gift::GiftServices> services);
  ~CGiftDlg() override;

  DWORD m_group = 0;
  DWORD m_room = 0;
  HWND m_notifyWindow = nullptr;

  // Creates the dialog without a parent (not shown).
  BOOL CreateGiftDialog();
  CGiftWnd* Page() const { return m_page.get(); }
  const std::vector<DWORD>& Receivers() const { return m_receivers; }
  DWORD Balance() const { return m_balance; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class talkpane::gift::DialogReply;

  void CreateControls();
  void FillReceivers();
  void Layout();
  void PaintBackground(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnCountEdited();
  // 0 when the present-gift request went out, -1 otherwise.
  LRESULT Send();
  void OnPresentReply(LONG code, IBaseData* data);
  void OnBalanceReply(LONG code, IBaseData* data);
  void ShowBalance(DWORD balance);
  void OpenLink(UINT id);

  std::shared_ptr<talkpane::gift::GiftServices> m_services;
  ComPtr<talkpane::gift::DialogReply> m_reply, m_balanceReply;
  std::unique_ptr<CGiftWnd> m_page;
  std::unique_ptr<CButtonEx> m_details, m_recharge, m_cashOut, m_sendButton;
  std::unique_ptr<CStatic> m_tip, m_balanceText, m_receiverLabel, m_countLabel;
  std::unique_ptr<CComboBox> m_receiverBox, m_countBox;
  std::vector<DWORD> m_receivers;
  DWORD m_balance = 0;
  bool m_wasActive = false;
  QString m_addresses[4];
  CBrush m_brush;
  CBitmap m_background;
};
