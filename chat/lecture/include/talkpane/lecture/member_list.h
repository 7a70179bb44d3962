// The flat, owner-drawn member list of the chat windows' member-list page: one row per member
// (head picture, status or shield mark, role icon in group mode, name), sorted by status, role
// and name, with the caption "讨论组成员(online/total)" or "群成员(online/total)" the hosting page
// draws above it. Discussion mode serves discussion windows; group mode adds roles, the role
// tip, the shield entry and the hover card.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/types.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CFont;
class CMemListHeader;
class CMiniCardDlg;
class CToolTipCtrl;
class QScrollBar;

namespace talkpane::members {
class MemberServices;
class MemberListSinks;
}  // namespace talkpane::members

namespace talkpane {
// Sent by the header link to the list: wParam non-zero shields every member, 0 lifts it.
inline constexpr UINT kMsgShieldAllMembers = 1125;
// Sent by the list to its parent (0, 0): the caption or the shield state changed.
inline constexpr UINT kMsgMemberListChanged = 1126;
// Discussion event the side bar passes when it binds the list.
inline constexpr LONG kDiscussBound = 105;
}  // namespace talkpane

// One row.
struct MemberItem {
  DWORD uin = 0;
  DWORD root = 0;       // the group or discussion the list serves
  DWORD groupFlag = 0;  // 1 for a group member, 0 for a discussion member
  CRect rect;           // in content coordinates (before scrolling), laid out before painting
};

class ZV_TEST_API CMemberList : public CWnd {
 public:
  // The list asks its services of the platform core.
  CMemberList();
  // The list asks `services` (tests hand in fakes).
  explicit CMemberList(std::shared_ptr<talkpane::members::MemberServices> services);
  ~CMemberList() override;

  // Binds the list to a group (groupFlag set) or a discussion.
  void Init(BOOL groupFlag, DWORD root);
  // Rebuilds the rows from the discussion's members; E_FAIL when the list's discussion is gone
  // or the list has no window (the rows stay).
  HRESULT OnDiscussChanged(DWORD root, LONG event);

  const std::vector<MemberItem>& Items() const { return m_items; }
  const QString& Caption() const { return m_caption; }
  int OnlineCount() const { return m_online; }
  int MemberTotal() const { return m_total; }
  int SelectedIndex() const { return m_selected; }
  int HotIndex() const { return m_hot; }
  int ScrollOffset() const { return m_offset; }
  BOOL AllShielded() const { return m_allShielded; }
  BOOL GroupMode() const { return m_groupMode; }
  // The client point's row, -1 for none.
  int HitTest(POINT point) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  friend class talkpane::members::MemberListSinks;

  int OnCreate();
  void OnTimer(UINT_PTR id);
  void OnPaint(CDC* dc);
  void DrawRow(CDC* dc, int index);
  void Layout();
  int ClientWidth() const;
  int ClientHeight() const;
  void OnVScroll(UINT code, int position);
  void OnLButtonDown(POINT point);
  void OnLButtonDblClk(POINT point);
  void OnRButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnMouseHover(POINT point);
  void OnMouseLeave();
  void CancelHover(bool dropTarget);
  void ShowCardFor(int index);
  void PlaceCard();
  bool OnKey(UINT key);
  void Rebuild(const std::vector<DWORD>& uins, DWORD root);
  void UpdateCaption();
  void SortRows();
  void OpenChat(DWORD uin);
  void ToggleShield(DWORD uin);
  void ShieldAll(bool on);
  void AddContact(DWORD uin);
  void NotifyListChanged();
  bool CardWindowVisible() const;
  DWORD SelfUin() const;
  CRect RowOnScreen(int index) const;

  UINT_PTR m_titleTimer = 0;
  BOOL m_resort = TRUE;
  BOOL m_hovering = FALSE;
  BOOL m_tracking = FALSE;
  int m_hot = -1;
  int m_selected = -1;
  std::vector<MemberItem> m_items;
  DWORD m_root = 0;
  CRect m_roleHotSpot;
  int m_online = 0;
  int m_total = 0;
  int m_contentHeight = 0;
  int m_offset = 0;
  int m_rowHeight = 26;
  std::unique_ptr<CFont> m_font;
  int m_repaints = 0;
  std::unique_ptr<CMiniCardDlg> m_card;
  bool m_hoverPending = false;
  DWORD m_lastHoverUin = 0;
  int m_lastHoverIndex = -1;
  BOOL m_cardEnabled = FALSE;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  std::unique_ptr<CMemListHeader> m_header;
  BOOL m_allShielded = FALSE;
  QString m_caption;
  BOOL m_groupMode = TRUE;
  int m_scrollPosition = 0;
  QScrollBar* m_bar = nullptr;
  std::shared_ptr<talkpane::members::MemberServices> m_services;
  std::unique_ptr<talkpane::members::MemberListSinks> m_sinks;
};
