// The base of the pages of the settings dialogs: a child dialog with the pages' font and
// background colour, control colours of its own, Escape kept from closing it and Enter left
// to multi-line edits that want it.
#pragma once

#include "port/ui/commctrl.h"  // EM_LIMITTEXT, ES_WANTRETURN
#include "port/ui/dialog.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

struct IBaseData;

class ZV_API CSAPrefsSubDlg : public CDialog {
 public:
  ZV_LOCAL CSAPrefsSubDlg();
  // The parent is not kept: the page's frame creates it as its child.
  CSAPrefsSubDlg(UINT templateId, CWnd* parent);
  ~CSAPrefsSubDlg() override;

  UINT GetID() const { return m_id; }
  void EditLimitText(UINT controlId, int limit);
  void EnableDlgItem(UINT controlId, BOOL enable);

  // Pages write their settings into the data object.
  virtual BOOL OnApply(IBaseData* data);
  // Pages refresh their controls from the settings.
  virtual HRESULT UpdateInfo();
  virtual BOOL OnEraseBkgnd(CDC* dc);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The brush for a control's background (null: the standard one), with the text colour
  // and background mode set on `dc`.
  const CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  static constexpr COLORREF kBackground = RGB(240, 250, 252);
  const CFont& PageFont() const { return m_font; }

 private:
  UINT m_id = 0;
  CFont m_font;
  CBrush m_brush;
};
