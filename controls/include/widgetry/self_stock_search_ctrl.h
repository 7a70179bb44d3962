// The stock search box: a one-line edit for a stock code, spell code or name with an add
// button on its right. It does not search: it turns what happens in the edit into events of
// the owner's ICallback (text changed, Up, Down, Enter, Escape, focus lost, wheel, add).
#pragma once

#include <memory>

#include <QString>

#include "interfaces/stock_search_callback.h"
#include "lookkit/layout.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CButtonEx;
class CSelfStockSearchEdit;
class gToolTip;

class ZV_API CSelfStockSearchCtrl : public CWnd, public CDockPanel {
 public:
  static constexpr UINT kCtrlId = 34305;
  static constexpr UINT kEditId = 34306;
  static constexpr UINT kAddButtonId = 34307;
  static constexpr int kButtonWidth = 26;

  CSelfStockSearchCtrl();
  ~CSelfStockSearchCtrl() override;

  BOOL Create(CWnd* parent, CRect rect);
  void SetEventHandler(ICallback* handler);
  void InitEditText(const QString& text);
  void SetEditText(const QString& text);
  void GetEditText(QString& text) const;
  void ClearEdit();
  void SetConfirmFocus();
  ZV_LOCAL void PostMsg_SetConfirmFocus();
  void HideAddBtn() { m_addHidden = true; }
  void SetNeedBorder(bool border) { m_border = border; }
  void SetTipsStr(const QString& text) { m_tips = text; }
  void put_autoWidth(bool autoWidth) { m_autoWidth = autoWidth; }
  void get_autoWidth(bool* autoWidth) const {
    if (autoWidth) *autoWidth = m_autoWidth;
  }
  ZV_LOCAL void SetMainSearch(int mainSearch);
  ZV_LOCAL void DeleteObject();
  ZV_LOCAL void InitGDIObject();
  ZV_LOCAL CRect GetBtnRect() const;
  ZV_LOCAL CRect GetEditRect() const;
  ZV_LOCAL BOOL PreTranslateMessage(MSG* msg) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CSelfStockSearchEdit* Edit() const { return m_edit.get(); }
  CButtonEx* AddButton() const { return m_add.get(); }

 private:
  ZV_LOCAL void InitCtrl();
  ZV_LOCAL void InitLayout();
  // Raises an event; the handler's result, or E_FAIL without a handler.
  ZV_LOCAL HRESULT Raise(int event, const QString& name = {}, const QString& text = {}, int number = 0,
                         bool hasNumber = false);

  std::unique_ptr<CSelfStockSearchEdit> m_edit;
  std::unique_ptr<CButtonEx> m_add;
  CIFrame m_buttonFrame;
  CIFrame m_editFrame;
  CFont m_font;
  std::unique_ptr<gToolTip> m_tip;
  ComPtr<ICallback> m_handler;
  bool m_autoWidth = true;
  int m_mainSearch = 1;
  bool m_addHidden = false;
  bool m_border = false;
  QString m_tips;
};
