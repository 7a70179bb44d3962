// The drop-down window of quick-search results: buddies, groups, discussions, the members of
// a group or discussion, and own stocks. Its owner creates it as a pop-up, names the window
// that hears the picks (SetMsgWnd), runs a search and forwards its search box's keys and
// wheel as messages 1133 and 1134. Picking a row hides the window, tells the message window
// (1130 to 1135) and, for buddies, groups and discussions, opens the chat itself.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;
struct NMHDR;
class QScrollBar;

struct tagSearchItem {
  enum Kind { Buddy = 0, Group = 1, Stock = 2, Member = 3, Discussion = 4 };

  QString text;
  int kind = Buddy;
  DWORD id = 0;  // Uin, group or discussion number, or index into the stock hits
  CRect rect;    // content coordinates, set by the layout pass
  int status = 0;
  int hit = 1;  // for buddies: 1 when the name matched
  // The picture before the text, found when the row is made; none (the row is not drawn) for
  // a person without the contact-information service.
  std::optional<QString> icon;
};

class ZV_API CSearchList : public CWnd {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kTopMargin = 2;
  static constexpr int kLeftMargin = 1;
  static constexpr int kIconSize = 18;
  // The search kinds of Search.
  static constexpr int kSearchContacts = 3;
  static constexpr int kSearchGroups = 4;

  // Over the platform core's services.
  CSearchList();
  // The searchers and the other services are found through `services`.
  ZV_LOCAL explicit CSearchList(ServiceSource services);
  ~CSearchList() override;

  // A top-level window becomes a frameless tool window that shows without activation.
  ZV_LOCAL BOOL CreateEx(DWORD exStyle, const QString& className, const QString& text, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id) override;

  void SetMsgWnd(HWND window) { m_msgWnd = window; }
  // Replaces the rows by one search: kind 3 buddies, 4 groups, anything else discussions.
  void Search(const QString& text, int kind);
  ZV_LOCAL void SearchContact(const QString& text);
  ZV_LOCAL void SearchGroup(const QString& text);
  ZV_LOCAL void SearchDiscuss(const QString& text);
  ZV_LOCAL void SearchStock(const QString& text);
  // The members of a group (`group` set) or discussion: all but the user, or those matching.
  void SearchContactInGroup(DWORD id, const QString& text, BOOL all, BOOL group);
  ZV_LOCAL LRESULT OnMyKeyDown(WPARAM key, LPARAM);
  ZV_LOCAL LRESULT OnMyMouseWheel(WPARAM delta, LPARAM);

  // State, for owners and tests.
  const std::vector<tagSearchItem>& Rows() const { return m_rows; }
  int SelectedRow() const { return m_selected; }
  int ScrollOffset() const { return m_offset; }
  int ContentHeight() const { return m_contentHeight; }
  QScrollBar* ScrollBar() const { return m_bar; }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  ZV_LOCAL void CalcItemRect();
  ZV_LOCAL void DrawItem(CDC* dc, tagSearchItem* item, int selected);
  ZV_LOCAL bool HitTest(const POINT& point, int& index) const;
  ZV_LOCAL void SelectItem(int index);
  ZV_LOCAL QString GetRemark(DWORD uin) const;
  ZV_LOCAL void _HookCoolSB();
  ZV_LOCAL LRESULT OnCustomScrollDraw(NMHDR* header, LRESULT* result);
  ZV_LOCAL void OnPaint(CDC* dc);
  ZV_LOCAL void OnVScroll(UINT code, int position);
  ZV_LOCAL void OnMouseWheel(int delta);

 private:
  ZV_LOCAL void AfterSearch();
  // Finds the row's picture and appends it; the next paint lays the rows out again.
  ZV_LOCAL void AddRow(tagSearchItem row);
  ZV_LOCAL void SyncOffset();
  ZV_LOCAL void PickGroup(const tagSearchItem& row);
  ZV_LOCAL void ClearRows();
  ZV_LOCAL void ClientArea(CRect* rect) const;
  ZV_LOCAL void SetScrollPos(int position);
  ZV_LOCAL int ScrollPos() const;
  ZV_LOCAL void KeepSelectionVisible();

  ServiceSource m_services;
  CFont m_font;
  int m_contentHeight = 0;
  int m_offset = 0;
  int m_selected = -1;
  HWND m_msgWnd = nullptr;
  std::vector<tagSearchItem> m_rows;
  std::vector<ComPtr<IBaseData>> m_stockHits;
  BOOL m_hookScrollBar = TRUE;
  BOOL m_scrollBarNotHooked = TRUE;
  QScrollBar* m_bar = nullptr;
  bool m_barShown = false;
  bool m_layoutDirty = true;
};
