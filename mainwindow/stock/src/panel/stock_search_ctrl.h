// The framed stock search box of the ask-a-question dialog: an edit that shows the prompt
// "搜索股票" while it is empty, a search button, and clear and enter buttons while it holds a
// text. It does not search: it tells its parent (message 2227, sent) that the text changed,
// emptied, lost the focus or that the search button was clicked.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "port/ui/edit.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "widgetry/select_edit_base.h"

// To the box's parent: wParam the edit's text (UTF-16, valid during the call) or 0;
// lParam 0 focus lost, 1 text, 2 emptied, 3 search button.
inline constexpr UINT UM_STOCK_SEARCH_NOTIFY = 2227;

class ZV_TEST_API CSearchEdit : public widgetry::SelectEditBase {
 public:
  // The text put back when the edit loses the focus empty.
  QString m_restoreText;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CBitmap m_background;
};

class ZV_TEST_API CStockSearchCtrl : public CWnd {
 public:
  static constexpr UINT kId = 98000;
  static constexpr UINT kEditId = 4007;
  static constexpr UINT kClearId = 2228;
  static constexpr UINT kEnterId = 2229;
  static constexpr UINT kSearchId = 2230;
  static constexpr int kTextLimit = 12;
  static inline const QString kPrompt = QStringLiteral("搜索股票");

  CStockSearchCtrl();
  ~CStockSearchCtrl() override;

  BOOL Create(CWnd* parent, const CRect& rect);

  CSearchEdit m_edit;
  CButtonEx& ClearButton() { return m_clear; }
  CButtonEx& EnterButton() { return m_enter; }
  CButtonEx& SearchButton() { return m_search; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnCreate();
  void OnSize();
  void PaintFrame(CDC* dc);
  void TextChanged();
  void Notify(WPARAM text, LPARAM kind);
  void ShowTextButtons(bool show);

  CButtonEx m_search;
  CButtonEx m_clear;
  CButtonEx m_enter;
  CFont m_font;
  CBitmap m_left;
  CBitmap m_right;
  CBitmap m_middle;
  CBrush m_hollow;
};
