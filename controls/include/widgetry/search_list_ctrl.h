// The owner-drawn report list of stock search hits: 19-pixel rows, the typed text drawn in
// red inside the first column, a red line under the last own stock, and the parent told of
// focus loss (1025), Enter (1029) and clicks on a row (1030). Columns cannot be resized.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/list_ctrl.h"
#include "port/visibility.h"

struct NMHDR;
class CSearchHeaderCtrl;

class ZV_TEST_API CSearchListCtrl : public CListCtrl {
 public:
  static constexpr int kRowHeight = 19;

  CSearchListCtrl();
  ~CSearchListCtrl() override;

  void SetHighlithText(const QString& text) { m_highlight = text; }
  void AddItemHighLightWord(const QString&) {}
  void DeleteAllData() { m_words.clear(); }
  void SetLastInSelf(DWORD itemData) { m_lastInSelf = itemData; }
  DWORD GetLastInSelf() const { return m_lastInSelf; }
  void SubclassHeaderControl();
  void InitCtrl();
  void MeasureItem(MEASUREITEMSTRUCT* item);
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void DrawHighlightText(CDC* dc, const QString& text, const QString& highlight, const CRect& cell);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void _InitCustomScroll();
  LRESULT OnCustomScrollDraw(NMHDR* header, LRESULT* result);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void PreSubclassWindow() override;
  QScrollBar* CreateVerticalScrollBar(QWidget* parent) override;

 private:
  std::unique_ptr<CSearchHeaderCtrl> m_header;
  CBitmap m_selectedBackground;
  QString m_highlight;
  DWORD m_lastInSelf = 0;
  std::vector<QString> m_words;
};

namespace widgetry {

// The piece of `text` that matches `pattern` when spaces of the text are skipped (spaces
// inside the match included); empty when nothing matches or the pattern is empty.
ZV_TEST_API QString SpaceTolerantMatch(const QString& text, const QString& pattern);

}  // namespace widgetry
