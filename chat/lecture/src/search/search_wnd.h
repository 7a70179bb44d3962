// The member search box of the lecture window's right panel: an edit with the placeholder
// "搜索群成员", clear and enter buttons while it holds a search text, and a magnifier. It only
// reports to its parent (message 1127) and hands the edit's navigation keys to the result
// list; the parent runs the search and places the list.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/tool_tip.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "search/search_edit.h"

class CSearchList;

class ZV_TEST_API CSearchWnd : public CWnd {
 public:
  static inline const QString kPlaceholder = QStringLiteral("搜索群成员");

  CSearchWnd();
  ~CSearchWnd() override;

  // The box as a child of `parent` (id 5026, window name "SelectEdit").
  BOOL Create(CWnd* parent, const RECT& rect);

  CSearchEdit& Edit() { return m_edit; }
  CButtonEx& ClearButton() { return m_clear; }
  CButtonEx& EnterButton() { return m_enter; }
  CButtonEx& MagnifierButton() { return m_magnifier; }
  const CBitmap& Background() const { return m_background; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCreate();
  void Layout();
  void ShowTypingButtons(bool shown);
  void OnEditChanged();
  LRESULT Report(WPARAM wParam, LPARAM lParam);

  CSearchEdit m_edit;
  CButtonEx m_clear;
  CButtonEx m_enter;
  CButtonEx m_magnifier;
  gToolTip m_tip;
  CBitmap m_background;
  CBrush m_editBrush;
  CFont m_font;
};

namespace lecture {
// Makes the right panel's member search: the box (hidden, with the placeholder) and the
// result list, a tool pop-up owned by the box whose picks (1133) go to `panel` and which hears
// the edit's keys. False when the box cannot be made; a list that cannot be made is left out.
ZV_TEST_API bool CreateMemberSearch(CWnd* panel, const RECT& rect, CSearchWnd& box, CSearchList& list);
}  // namespace lecture
